/*
 * Compares display records field by field and formats their ids; names that are already identical
 * skip the cost of normalization.
 */
#include "model/DisplayConfig.h"

namespace lumbra {

bool operator==(const DisplayConfig& a, const DisplayConfig& b)
{
    // A refresh rate of NaN makes a record unequal even to itself.
    return a.id == b.id && a.width == b.width && a.height == b.height && a.refreshRate == b.refreshRate &&
           a.serial == b.serial && a.vendorID == b.vendorID && a.productID == b.productID &&
           a.widthMM == b.widthMM && a.heightMM == b.heightMM &&
           (a.name == b.name || a.name.normalized(QString::NormalizationForm_C) ==
                                    b.name.normalized(QString::NormalizationForm_C));
}

QString DisplayConfig::idText() const
{
    return id.toString(QUuid::WithoutBraces).toUpper();
}

} // namespace lumbra
