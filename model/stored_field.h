#pragma once
// One stored field of a record, described once: its name, its width in the
// QDO file, the values it takes and, for a field shown as a list, the word
// of each value. The tables of rows stand beside the records
// (model/entry_fields.h, model/layer_fields.h); a table's order is the byte
// order of the file.

#include <cstdint>
#include <span>
#include <type_traits>

#include "model/parameter_field.h"

namespace vorpel {

// A word that stands for a value of a field ("ONE" for blendSrc 1).
struct FieldValueName {
    int value;
    const char* name;
};

template <class Record>
struct StoredField {
    const char* name;              // the record's field name ("wireSize", "color[3]")
    uint8_t width;                 // bytes in the file, little-endian: the field's own size
    const ParameterField* values;  // range, default and factor; null: any value of its width
    std::span<const FieldValueName> valueNames;  // in list order; empty for a number
    int (*get)(const Record& record);
    void (*set)(Record& record, int value);  // value: within the field's width
};

template <class Record>
using StoredFields = std::span<const StoredField<Record>* const>;

namespace stored_field_detail {

// The member a path of member pointers and array indices names.
template <auto Step, auto... Rest, class Object>
constexpr auto& memberAt(Object& object) {
    auto& next = [&]() -> auto& {
        if constexpr (std::is_integral_v<decltype(Step)>) {
            return object[Step];
        } else {
            return object.*Step;
        }
    }
    ();
    if constexpr (sizeof...(Rest) == 0) {
        return next;
    } else {
        return memberAt<Rest...>(next);
    }
}

template <class Record, auto... Path>
int getAt(const Record& record) {
    return memberAt<Path...>(record);
}

template <class Record, auto... Path>
void setAt(Record& record, int value) {
    auto& field = memberAt<Path...>(record);
    field = static_cast<std::remove_reference_t<decltype(field)>>(value);
}

}  // namespace stored_field_detail

// The row of record.path: storedField<Layer, &Layer::color, 3>("color[3]", &kColorAlpha)
// is the alpha byte of a layer's colour.
template <class Record, auto... Path>
constexpr StoredField<Record> storedField(const char* name, const ParameterField* values,
                                          std::span<const FieldValueName> valueNames = {}) {
    using Field = std::remove_cvref_t<decltype(stored_field_detail::memberAt<Path...>(
        std::declval<Record&>()))>;
    static_assert(sizeof(Field) == 1 || sizeof(Field) == 2, "the files store 8 or 16 bits");
    return {name,
            static_cast<uint8_t>(sizeof(Field)),
            values,
            valueNames,
            &stored_field_detail::getAt<Record, Path...>,
            &stored_field_detail::setAt<Record, Path...>};
}

// The word of a value, null when the field has none for it.
template <class Record>
constexpr const char* valueNameOf(const StoredField<Record>& field, int value) {
    for (const FieldValueName& entry : field.valueNames) {
        if (entry.value == value) return entry.name;
    }
    return nullptr;
}

// Bytes the fields take in the file.
template <class Record>
constexpr size_t storedSize(StoredFields<Record> fields) {
    size_t size = 0;
    for (const StoredField<Record>* field : fields) size += field->width;
    return size;
}

}  // namespace vorpel
