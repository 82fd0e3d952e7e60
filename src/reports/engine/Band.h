// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Items.h"

#include <functional>
#include <memory>
#include <vector>

namespace reports {

enum class BandKind {
    PageHeader,
    PageFooter,
    Detail,
    SubDetail,
    GroupHeader,
    GroupFooter,
    Child,
    Summary
};

// A horizontal strip of the page, the full width of the printable area, printed once each
// time its turn comes: the page header on every page, the detail for every master row, and
// so on.
class Band {
    QString name_;
    BandKind kind_;

public:
    Band(QString name, BandKind kind, double height)
        : name_(std::move(name)), kind_(kind), height(height) {}
    virtual ~Band() = default;
    Band(const Band&) = delete;
    Band& operator=(const Band&) = delete;

    const QString& objectName() const { return name_; }
    BandKind kind() const { return kind_; }

    template <class T, class... Args> T& add(Args&&... args) {
        auto item = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *item;
        items_.push_back(std::move(item));
        return ref;
    }
    const std::vector<std::unique_ptr<Item>>& items() const { return items_; }

    // The band printed right after this one, for every time this one's turn comes, whether
    // or not this one printed; its own handler decides.
    Band& addChild(QString name, double height);
    Band* child() const { return child_.get(); }

    // The item of that name on this band or its children, or null.
    Item* findItem(const QString& name) const;

    // Runs before the band prints for the current row, with the print flag set; clearing the
    // flag leaves the band out this time. It may change captions first.
    std::function<void(Band& band, bool& printBand)> beforePrint;

    double height; // millimetres
    // A frame around the band as printed, stretched with it.
    bool frame = false;

private:
    std::vector<std::unique_ptr<Item>> items_;
    std::unique_ptr<Band> child_;
};

// A band printed once per row of its own data set, between an optional group header and
// group footer.
class SubDetail : public Band {
public:
    SubDetail(QString name, DataSet& data, double height)
        : Band(std::move(name), BandKind::SubDetail, height), data_(data) {}
    DataSet& data() const { return data_; }
    Band& groupHeader(QString name, double height);
    Band& groupFooter(QString name, double height);
    Band* header() const { return header_.get(); }
    Band* footer() const { return footer_.get(); }

private:
    DataSet& data_;
    std::unique_ptr<Band> header_;
    std::unique_ptr<Band> footer_;
};

} // namespace reports
