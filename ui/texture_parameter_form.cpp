/*
 * Builds a column of controls for one texture operation and turns what the user does with them
 * into whole edited operations. The form works on its own copy, op_: showOp takes the copy and
 * lays out rows from the recipe fields of its kind, and the rows register callbacks in bindings_
 * that read op_ back into their controls. A control's handler writes the new value into op_, then
 * emits opEdited with the complete operation, a description and a merge key. Values from outside
 * come in through updateValues, which reuses the rows while the kind is the same. While updating_
 * is set, handlers treat a changed control as an echo and emit nothing.
 */
#include "ui/texture_parameter_form.h"

#include <QColor>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

#include "ui/colour_chooser.h"

namespace vorpel {
namespace {

constexpr int kSwatchSize = 18;
constexpr int kKernelSide = 3;
// The most characters Text stores: its length byte counts the terminator.
constexpr int kMaxTextCharacters = 254;

QString label(const char* name) { return QString::fromStdString(readableFieldLabel(name)); }

QPixmap swatch(const QColor& colour) {
    QPixmap pixmap(kSwatchSize, kSwatchSize);
    pixmap.fill(colour);
    return pixmap;
}

// Requires a single value, so a field that holds all three components itself does not count as one
// channel.
bool isChannel(const RecipeField& field, const char* name) {
    return field.count == 1 && std::strcmp(field.name, name) == 0;
}

}  // namespace

// Starts with the hint row, so the form has something to show before the first showOp, which
// removes it.
TextureParameterForm::TextureParameterForm(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("parameterForm"));
    form_ = new QFormLayout(this);
    form_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    emptyLabel_ = new QLabel(QStringLiteral("Select an operation to edit its parameters."), this);
    emptyLabel_->setObjectName(QStringLiteral("noParametersLabel"));
    emptyLabel_->setWordWrap(true);
    form_->addRow(emptyLabel_);
}

// Keys cycle through kTextureEditorMergeKeys values starting at kTextureEditorMergeKeys itself.
// The counter is static, so all forms draw from one sequence, and a key comes round again after a
// full cycle.
int TextureParameterForm::newGestureKey() {
    static int next = 0;
    next = (next + 1) % kTextureEditorMergeKeys;
    return kTextureEditorMergeKeys + next;
}

void TextureParameterForm::clearForm() {
    // The callbacks hold plain pointers to the controls, so they go before the rows are deleted.
    bindings_.clear();
    while (form_->rowCount() > 0) form_->removeRow(0);
    // removeRow deletes the widgets of a row, the hint label among them, so the pointer would
    // dangle.
    emptyLabel_ = nullptr;
}

// Discards all rows and builds new ones; null leaves just the hint. The handlers keep references
// to the recipe fields, so the fields must outlive the rows, though the vector of pointers to them
// need not.
void TextureParameterForm::showOp(const TextureOp* op) {
    clearForm();
    shown_ = op != nullptr;
    // Typing into the characters row shares this key for as long as the operation is shown;
    // showing another starts a new one.
    typingKey_ = newGestureKey();
    if (!op) {
        emptyLabel_ =
            new QLabel(QStringLiteral("Select an operation to edit its parameters."), this);
        emptyLabel_->setObjectName(QStringLiteral("noParametersLabel"));
        form_->addRow(emptyLabel_);
        return;
    }
    op_ = *op;
    const std::vector<const RecipeField*> fields = opRecipeFields(op_.kind);
    // Text is exempt because it gets its characters row below even when it has no recipe fields.
    if (fields.empty() && op_.kind != Text) {
        auto* none = new QLabel(QStringLiteral("%1 has no parameters.")
                                    .arg(QString::fromLatin1(textureOpKindName(op_.kind))),
                                this);
        none->setObjectName(QStringLiteral("noParametersLabel"));
        form_->addRow(none);
    }
    std::vector<const RecipeField*> channels;
    for (const RecipeField* field : fields) {
        addField(*field);
        // Three channels in a row are also one colour.
        static constexpr const char* kChannels[] = {"red", "green", "blue"};
        // channels.size() is the position of the name expected next. Red, green, blue in a row
        // reach 3 and add the colour button under blue; red, green and then something else drop
        // back to 0. The reset at 3 also keeps this index within the table.
        if (isChannel(*field, kChannels[channels.size()])) {
            channels.push_back(field);
        } else {
            channels.clear();
        }
        if (channels.size() == 3) {
            addColourOfChannels(channels);
            channels.clear();
        }
    }
    if (op_.kind == Text) addCharacters();
}

void TextureParameterForm::updateValues(const TextureOp& op) {
    // The rows depend on the kind, so another kind, or no operation shown yet, needs a full
    // rebuild. Otherwise the controls survive, and with them keyboard focus and a drag in
    // progress.
    if (!shown_ || op.kind != op_.kind) return showOp(&op);
    op_ = op;
    QScopedValueRollback<bool> busy(updating_, true);
    for (const Binding& binding : bindings_) binding.refresh();
}

// The order matters: a field with named values becomes a list whatever its count. Then 3 values
// make a colour, 9 a kernel, and the rest get a slider and number box that edit value 0.
void TextureParameterForm::addField(const RecipeField& field) {
    if (!field.valueNames.empty()) return addNamedValues(field);
    if (field.count == 3) return addColour(field);
    if (field.count == kKernelSide * kKernelSide) return addKernel(field);
    addNumber(field);
}

void TextureParameterForm::addNumber(const RecipeField& field) {
    const QString name = QString::fromLatin1(field.name);
    auto* spin = new QSpinBox(this);
    spin->setObjectName(name + QStringLiteral("Spin"));
    spin->setAccessibleName(name);
    spin->setRange(field.minimum, field.maximum);
    spin->setKeyboardTracking(false);  // one step when the typed number is complete
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(name + QStringLiteral("Slider"));
    slider->setAccessibleName(name + QStringLiteral(" slider"));
    slider->setRange(field.minimum, field.maximum);
    // A sixteenth of the range, but at least 1: a range of 0 to 255 pages by 15, while 0 to 7
    // would give 0 without the lower limit.
    slider->setPageStep(std::max(1, (field.maximum - field.minimum) / 16));
    auto* row = new QHBoxLayout;
    row->addWidget(slider, 1);
    row->addWidget(spin);
    auto* caption = new QLabel(label(field.name) + QLatin1Char(':'), this);
    caption->setBuddy(spin);
    form_->addRow(caption, row);

    // Shared by the two slider handlers below: pressing the slider stores a fresh key, and the
    // value changes of that drag read it. Each handler holds its own copy of the pointer, which
    // keeps the number alive as long as the connections.
    auto dragKey = std::make_shared<int>(-1);
    connect(slider, &QSlider::sliderPressed, this, [this, dragKey] { *dragKey = newGestureKey(); });
    connect(slider, &QSlider::valueChanged, this, [this, &field, slider, spin, dragKey](int value) {
        if (updating_) return;
        // Without this the number box would run its own handler and report the edit first, with
        // key -1 instead of the drag's.
        const QSignalBlocker quiet(spin);
        spin->setValue(value);
        // Keyboard and wheel steps move the slider without holding it down, so they carry -1
        // rather than the key of an earlier drag.
        edit(field, 0, value, slider->isSliderDown() ? *dragKey : -1);
    });
    connect(spin, &QSpinBox::valueChanged, this, [this, &field, slider](int value) {
        if (updating_) return;
        const QSignalBlocker quiet(slider);
        slider->setValue(value);
        edit(field, 0, value, -1);
    });
    const auto refresh = [this, &field, slider, spin] {
        // Blocking is needed besides updating_, because the first call, just below, runs while the
        // handlers are already connected and updating_ may be false.
        const QSignalBlocker quietSlider(slider);
        const QSignalBlocker quietSpin(spin);
        slider->setValue(field.get(op_, 0));
        spin->setValue(field.get(op_, 0));
    };
    refresh();
    bindings_.push_back({&field, refresh});
}

void TextureParameterForm::addNamedValues(const RecipeField& field) {
    const QString name = QString::fromLatin1(field.name);
    auto* list = new QComboBox(this);
    list->setObjectName(name + QStringLiteral("List"));
    list->setAccessibleName(name);
    for (const ValueName& entry : field.valueNames)
        list->addItem(QString::fromLatin1(entry.name), entry.value);
    auto* caption = new QLabel(label(field.name) + QLatin1Char(':'), this);
    caption->setBuddy(list);
    form_->addRow(caption, list);
    // Connected after the list is filled, since adding the first item already changes the current
    // index.
    connect(list, &QComboBox::currentIndexChanged, this, [this, &field, list](int item) {
        if (updating_ || item < 0) return;
        edit(field, 0, list->itemData(item).toInt(), -1);
    });
    const auto refresh = [this, &field, list] {
        const QSignalBlocker quiet(list);
        const int value = field.get(op_, 0);
        // The lookup is by stored value, not position. An item added below for an unnamed value,
        // such as "Code 7" for 7, is found here next time, so it is added once.
        int item = list->findData(value);
        if (item < 0) {
            // A code without a name (read from a file) stays selectable as it is.
            list->addItem(QStringLiteral("Code %1").arg(value), value);
            item = list->count() - 1;
        }
        list->setCurrentIndex(item);
    };
    refresh();
    bindings_.push_back({&field, refresh});
}

void TextureParameterForm::addColour(const RecipeField& field) {
    const QString name = QString::fromLatin1(field.name);
    auto* button = new QPushButton(QStringLiteral("Choose..."), this);
    button->setObjectName(name + QStringLiteral("Button"));
    button->setAccessibleName(name);
    auto* row = new QHBoxLayout;
    row->addWidget(button);
    std::vector<QSpinBox*> spins;
    static constexpr const char* kChannelNames[] = {"red", "green", "blue"};
    for (int channel = 0; channel < 3; ++channel) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(name + QString::number(channel) + QStringLiteral("Spin"));
        spin->setAccessibleName(name + QLatin1Char(' ') +
                                QString::fromLatin1(kChannelNames[channel]));
        spin->setRange(field.minimum, field.maximum);
        spin->setKeyboardTracking(false);
        row->addWidget(spin);
        spins.push_back(spin);
        connect(spin, &QSpinBox::valueChanged, this, [this, &field, channel](int value) {
            if (!updating_) edit(field, channel, value, -1);
        });
    }
    auto* caption = new QLabel(label(field.name) + QLatin1Char(':'), this);
    caption->setBuddy(button);
    form_->addRow(caption, row);
    connect(button, &QPushButton::clicked, this, [this, &field, name] {
        const QColor initial(field.get(op_, 0), field.get(op_, 1), field.get(op_, 2));
        const std::optional<QColor> picked = chooseColour(this, initial, label(field.name));
        if (!picked) return;
        const int values[] = {picked->red(), picked->green(), picked->blue()};
        // Written straight to op_ so that the three components go out as one edit; edit() would
        // report each changed channel separately.
        for (int channel = 0; channel < 3; ++channel) field.set(op_, channel, values[channel]);
        emitEdit(name, -1);
        // emitEdit leaves the controls alone, so the number boxes and the swatch are brought up to
        // date here.
        updateValues(op_);
    });
    const auto refresh = [this, &field, button, spins] {
        for (int channel = 0; channel < 3; ++channel) {
            const QSignalBlocker quiet(spins[channel]);
            spins[channel]->setValue(field.get(op_, channel));
        }
        button->setIcon(swatch(QColor(field.get(op_, 0), field.get(op_, 1), field.get(op_, 2))));
    };
    refresh();
    bindings_.push_back({&field, refresh});
}

// Adds a button over three separate one-value fields, which must come in the order red, green,
// blue. Their own number rows remain, and both ways of editing meet in op_.
void TextureParameterForm::addColourOfChannels(std::vector<const RecipeField*> channels) {
    auto* button = new QPushButton(QStringLiteral("Choose..."), this);
    button->setObjectName(QStringLiteral("colourButton"));
    button->setAccessibleName(QStringLiteral("red, green, blue"));
    form_->addRow(QStringLiteral("Colour:"), button);
    const auto colourNow = [this, channels] {
        return QColor(channels[0]->get(op_, 0), channels[1]->get(op_, 0), channels[2]->get(op_, 0));
    };
    connect(button, &QPushButton::clicked, this, [this, channels, colourNow] {
        const std::optional<QColor> picked =
            chooseColour(this, colourNow(), QStringLiteral("Colour"));
        if (!picked) return;
        channels[0]->set(op_, 0, picked->red());
        channels[1]->set(op_, 0, picked->green());
        channels[2]->set(op_, 0, picked->blue());
        emitEdit(QStringLiteral("colour"), -1);
        updateValues(op_);
    });
    const auto refresh = [button, colourNow] { button->setIcon(swatch(colourNow())); };
    refresh();
    // The binding has room for one field, so red stands for the three; the callback itself reads
    // all of them.
    bindings_.push_back({channels[0], refresh});
}

void TextureParameterForm::addKernel(const RecipeField& field) {
    const QString name = QString::fromLatin1(field.name);
    auto* grid = new QGridLayout;
    std::vector<QSpinBox*> cells;
    for (int index = 0; index < field.count; ++index) {
        auto* spin = new QSpinBox(this);
        spin->setObjectName(name + QString::number(index) + QStringLiteral("Spin"));
        // Cells are stored row by row. Index 5 sits at grid row 1, column 2, and is announced as
        // row 2 column 3.
        spin->setAccessibleName(QStringLiteral("%1 row %2 column %3")
                                    .arg(name)
                                    .arg(index / kKernelSide + 1)
                                    .arg(index % kKernelSide + 1));
        spin->setRange(field.minimum, field.maximum);
        spin->setKeyboardTracking(false);
        grid->addWidget(spin, index / kKernelSide, index % kKernelSide);
        cells.push_back(spin);
        connect(spin, &QSpinBox::valueChanged, this, [this, &field, index](int value) {
            if (!updating_) edit(field, index, value, -1);
        });
    }
    form_->addRow(label(field.name) + QLatin1Char(':'), grid);
    const auto refresh = [this, &field, cells] {
        for (int index = 0; index < field.count; ++index) {
            const QSignalBlocker quiet(cells[index]);
            cells[index]->setValue(field.get(op_, index));
        }
    };
    refresh();
    bindings_.push_back({&field, refresh});
}

void TextureParameterForm::addCharacters() {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QStringLiteral("charactersEdit"));
    edit->setAccessibleName(QString::fromLatin1(kCharactersParameter));
    edit->setMaxLength(kMaxTextCharacters);
    auto* caption = new QLabel(QStringLiteral("Text:"), this);
    caption->setBuddy(edit);
    form_->addRow(caption, edit);
    // textEdited fires for the user's typing but not for setText, so the refresh below needs
    // neither a signal blocker nor updating_.
    connect(edit, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Text stores 8-bit characters; what Latin-1 cannot hold becomes '?'.
        const QByteArray bytes = text.toLatin1();
        // Clears what a longer earlier text left behind. Typing "Hi" over "Hello" stores H, i and
        // zeros, with length 3.
        op_.text.characters.fill(0);
        std::copy(bytes.begin(), bytes.end(), op_.text.characters.begin());
        op_.text.length = static_cast<uint8_t>(bytes.size() + 1);  // the terminator counts
        emitEdit(QString::fromLatin1(kCharactersParameter), typingKey_);
    });
    const auto refresh = [this, edit] {
        // Takes the terminator off again, and reads both 0 and 1 as an empty text so that the
        // subtraction cannot wrap.
        const size_t stored = op_.text.length > 1 ? op_.text.length - 1u : 0u;
        const QString text =
            QString::fromLatin1(reinterpret_cast<const char*>(op_.text.characters.data()),
                                static_cast<qsizetype>(stored));
        // Setting an equal text would still move the cursor to the end and drop the field's own
        // undo history.
        if (edit->text() != text) edit->setText(text);
    };
    refresh();
    bindings_.push_back({nullptr, refresh});
}

// The common path for single values: store, emit, then refresh every row. op_ must change before
// the signal, because listeners receive op_ itself.
void TextureParameterForm::edit(const RecipeField& field, int index, int value, int mergeKey) {
    // Stops edits that change nothing, so a control set to the value already held produces no
    // signal.
    if (field.get(op_, index) == value) return;
    field.set(op_, index, value);
    emitEdit(QString::fromLatin1(field.name), mergeKey);
    // Colour swatches and the other control of the pair follow the value.
    QScopedValueRollback<bool> busy(updating_, true);
    for (const Binding& binding : bindings_) binding.refresh();
}

// Describes the edit as the kind's name followed by the readable field label in lower case. The
// name need not belong to a recipe field: the colour button passes "colour" and the text row its
// own name.
void TextureParameterForm::emitEdit(const QString& fieldName, int mergeKey) {
    const QString field = label(fieldName.toLatin1().constData()).toLower();
    emit opEdited(op_, QString::fromLatin1(textureOpKindName(op_.kind)) + QLatin1Char(' ') + field,
                  mergeKey);
}

}  // namespace vorpel
