// Small helpers that keep the field lists of the ERP datasets readable: one line per field,
// names and labels as UTF-8 literals. They only add fields; the dataset must be closed.
#pragma once

#include "db/dataset.h"

#include <initializer_list>

namespace velka::erp::fields {

using db::DataType;

// Texts without a stated size hold up to 1000 characters.
inline constexpr int textSize = 1000;
// The custom fields of customers and items are narrower, so a row fits the page.
inline constexpr int customFieldSize = 100;

struct Stored {
    Stored(const char* name_, DataType type_, const char* label_ = "", const char* format_ = "", int size_ = 0)
        : name(name_), type(type_), label(label_), format(format_), size(size_) {}
    const char* name;
    DataType type;
    const char* label;
    const char* format;
    int size;  // texts: 0 means textSize
};

// Adds stored fields in the order given.
void add(db::Dataset& ds, std::initializer_list<Stored> list);

// Adds the text fields `<prefix>first` .. `<prefix>last` of `size` characters, labelled
// `<label><n>` when a label is given.
void addNumbered(db::Dataset& ds, const char* prefix, int first, int last, int size, const char* label = "");

// A lookup field: this row's `key` against `sourceKey` of `source`, showing `result`.
db::Field& lookup(db::Dataset& ds, const char* name, DataType type, const char* key, db::Dataset& source,
                  const char* sourceKey, const char* result, const char* label = "");

// A calculated field.
db::Field& calculated(db::Dataset& ds, const char* name, DataType type, const char* label = "");

// Calculated fields that nothing sets, in the order given.
void calculatedAll(db::Dataset& ds, DataType type, std::initializer_list<const char*> names);

}  // namespace velka::erp::fields
