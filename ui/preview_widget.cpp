#include "ui/preview_widget.h"

#include <QMouseEvent>
#include <QOpenGLContext>
#include <QWheelEvent>
#include <utility>

#include "model/model_object.h"
#include "ui/message_presenter.h"

namespace vorpel {
namespace {

std::function<bool(const char*)>& hiddenEntryPoints() {
    static std::function<bool(const char*)> hidden;
    return hidden;
}

MouseState mouseStateOf(const QMouseEvent& event) {
    MouseState state;
    state.left = event.buttons().testFlag(Qt::LeftButton);
    state.middle = event.buttons().testFlag(Qt::MiddleButton);
    state.right = event.buttons().testFlag(Qt::RightButton);
    state.control = event.modifiers().testFlag(Qt::ControlModifier);
    return state;
}

int devicePixels(int logical, qreal ratio) { return static_cast<int>(logical * ratio + 0.5); }

}  // namespace

CPerspective::CPerspective(CModelObject& object, QWidget* parent)
    : QOpenGLWidget(parent), object_(object), renderer_(std::make_unique<PreviewRenderer>()) {
    setObjectName(QStringLiteral("preview"));
    setAccessibleName(QStringLiteral("3D preview"));
    // Moves without a button end a drag, so they must arrive too.
    setMouseTracking(true);
    setMinimumSize(1, 1);
}

CPerspective::~CPerspective() {
    // The renderer's buffers and quadric belong to this context.
    if (initialized_) makeCurrent();
    renderer_.reset();
    if (initialized_) doneCurrent();
}

void CPerspective::hideEntryPointsForTesting(std::function<bool(const char*)> hidden) {
    hiddenEntryPoints() = std::move(hidden);
}

bool CPerspective::setUpGl() {
    // Rendering one frame makes the widget create its context and run
    // initializeGL, also before the window is shown.
    if (!initialized_) grabFramebuffer();
    if (!messagesShown_) {
        messagesShown_ = true;
        for (const SetupMessage& message : report_.messages) {
            showMessage(this, message.error ? MessageIcon::Error : MessageIcon::Information,
                        QString::fromStdString(message.caption),
                        QString::fromStdString(message.text));
        }
    }
    return initialized_ && report_.ok;
}

void CPerspective::initializeGL() {
    QOpenGLContext* glContext = context();
    const std::function<bool(const char*)> hidden = hiddenEntryPoints();
    report_ = renderer_->init([glContext, hidden](const char* name) -> void* {
        if (hidden && hidden(name)) return nullptr;
        return reinterpret_cast<void*>(glContext->getProcAddress(name));
    });
    if (initialized_) {
        // Qt made the pane a new context (the window moved to another
        // screen, say): the old texture names mean nothing in it.
        for (Texture& texture : object_.textures.textures) {
            texture.image.uploaded = 0;
            texture.image.glName = 0;
        }
        renderer_->uploadLibrary(object_.textures);
        renderer_->meshChanged();
    }
    initialized_ = true;
}

void CPerspective::resizeGL(int width, int height) {
    const qreal ratio = devicePixelRatioF();
    const bool minimized = window() != nullptr && window()->isMinimized();
    renderer_->resize(devicePixels(width, ratio), devicePixels(height, ratio), minimized);
}

void CPerspective::paintGL() {
    renderer_->drawFrame(object_);
    ++framesDrawn_;
}

void CPerspective::repaintNow() {
    const int before = framesDrawn_;
    repaint();
    if (framesDrawn_ != before || !initialized_) return;
    // A hidden pane paints nothing on repaint(): draw into its framebuffer.
    makeCurrent();
    paintGL();
    doneCurrent();
    if (isVisible()) update();
}

void CPerspective::mouseMoveEvent(QMouseEvent* event) {
    const QPoint at = event->position().toPoint();
    if (renderer_->mouseMove(mouseStateOf(*event), at.x(), at.y(), object_)) repaintNow();
    QOpenGLWidget::mouseMoveEvent(event);
}

void CPerspective::wheelEvent(QWheelEvent* event) {
    constexpr float kDegreesPerNotch = 15.0f;  // angleDelta is in eighths of a degree
    const float notches = static_cast<float>(event->angleDelta().y()) / 8.0f / kDegreesPerNotch;
    if (notches == 0.0f) {
        QOpenGLWidget::wheelEvent(event);
        return;
    }
    renderer_->wheel(notches, object_);
    repaintNow();
    event->accept();
}

bool CPerspective::onScreen() const {
    return isVisible() && window() != nullptr && !window()->isMinimized();
}

void CPerspective::fitObject() {
    renderer_->fitObject(object_);
    repaintNow();
}

}  // namespace vorpel
