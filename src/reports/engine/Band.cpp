// SPDX-License-Identifier: GPL-3.0-or-later
#include "reports/engine/Band.h"

namespace reports {

// Replaces any earlier child, which is destroyed with its items; the reference returned lives as
// long as this band keeps that child.
Band& Band::addChild(QString name, double h) {
    child_ = std::make_unique<Band>(std::move(name), BandKind::Child, h);
    return *child_;
}

Item* Band::findItem(const QString& name) const {
    for (const auto& item : items_)
        if (item->objectName() == name) return item.get();
    // This band's own items are searched before its child chain, so a name here hides the same
    // name on a child.
    return child_ ? child_->findItem(name) : nullptr;
}

Band& SubDetail::groupHeader(QString name, double h) {
    header_ = std::make_unique<Band>(std::move(name), BandKind::GroupHeader, h);
    return *header_;
}

Band& SubDetail::groupFooter(QString name, double h) {
    footer_ = std::make_unique<Band>(std::move(name), BandKind::GroupFooter, h);
    return *footer_;
}

} // namespace reports
