// Coded values of ERP columns that the hooks decide by, as enums: the VAT status of a customer
// (`foros`), the price display of a document type (`Emf_timvn`) and the unit numbers that are
// totalled apart (`monades`.`Aa`). The columns keep their numbers; only the code reads them as
// these names.
#pragma once

namespace velka::erp {

// `foros` of a customer: which VAT rate applies to its lines.
enum class VatStatus { standardRate = 0, secondaryRate = 1, zeroRate = 2 };

// Any other stored number, an empty one included, counts as the standard rate.
inline VatStatus vatStatusOf(int stored) {
    switch (stored) {
    case 1: return VatStatus::secondaryRate;
    case 2: return VatStatus::zeroRate;
    default: return VatStatus::standardRate;
    }
}

// `Emf_timvn` of a document type: which values its lines show.
enum class PriceDisplay { noLineValues = 0, allLineValues = 1, onlyVatAmount = 3 };

// Any stored number but 0 and 3 shows all line values.
inline PriceDisplay priceDisplayOf(int stored) {
    switch (stored) {
    case 0: return PriceDisplay::noLineValues;
    case 3: return PriceDisplay::onlyVatAmount;
    default: return PriceDisplay::allLineValues;
    }
}

// Units numbered from here on (`monades`.`Aa`) are not counted in the total quantity: their
// lines are totalled apart ("loipes_").
constexpr int firstUncountedUnit = 1000;

inline bool isCountedUnit(int unit) { return unit < firstUncountedUnit; }

}  // namespace velka::erp
