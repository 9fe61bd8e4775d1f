/*
 * Turns short field lists written as UTF-8 literals into calls that add stored, lookup and
 * calculated fields to a dataset. The helpers keep no state, and fields are added in the order of
 * the calls.
 */
#include "erp/dataset_fields.h"

namespace velka::erp::fields {

void add(db::Dataset& ds, std::initializer_list<Stored> list) {
    for (const Stored& f : list) {
        const bool isText = f.type == DataType::text || f.type == DataType::fixedText;
        // A text without a size becomes 1000 characters, while a stated size such as 20 stays; for
        // other types the size passes through unchanged.
        const int size = isText && f.size == 0 ? textSize : f.size;
        ds.addField(QString::fromUtf8(f.name), f.type, size, QString::fromUtf8(f.label), QString::fromUtf8(f.format));
    }
}

void addNumbered(db::Dataset& ds, const char* prefix, int first, int last, int size, const char* label) {
    // Both ends are included: "custom" with 1 to 20 gives custom1 to custom20, and a first above
    // last adds nothing.
    for (int n = first; n <= last; ++n) {
        const QString number = QString::number(n);
        // Without a label the text stays empty; otherwise the bare number would become the label.
        const QString text = *label ? QString::fromUtf8(label) + number : QString();
        ds.addField(QString::fromUtf8(prefix) + number, DataType::text, size, text);
    }
}

db::Field& lookup(db::Dataset& ds, const char* name, DataType type, const char* key, db::Dataset& source,
                  const char* sourceKey, const char* result, const char* label) {
    return ds.addLookupField(QString::fromUtf8(name), type, QString::fromUtf8(key), source,
                             QString::fromUtf8(sourceKey), QString::fromUtf8(result), QString::fromUtf8(label));
}

db::Field& calculated(db::Dataset& ds, const char* name, DataType type, const char* label) {
    const int size = type == DataType::text ? textSize : 0;
    return ds.addCalculatedField(QString::fromUtf8(name), type, QString::fromUtf8(label), size);
}

void calculatedAll(db::Dataset& ds, DataType type, std::initializer_list<const char*> names) {
    for (const char* name : names) calculated(ds, name, type);
}

}  // namespace velka::erp::fields
