// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "reports/engine/Band.h"
#include "reports/engine/DataSet.h"
#include "reports/engine/Document.h"

#include <QDate>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

namespace store {
class Query;
class Table;
} // namespace store

namespace reports {

// A banded report on A4 with 10 mm margins. Bands print in this order: the page header at the
// top of every page; for each row of the master data set the detail band, then each
// sub-detail with its group header, one band per row of its own data set, and its group
// footer (without a master data set this happens once); the summary after everything; the
// page footer at the foot of every page. Each band's child follows it. A page is printed
// even when there are no rows.
class Report {
public:
    static constexpr double kMargin = 10; // millimetres, on all four sides

    explicit Report(QString name) : name_(std::move(name)) {}
    virtual ~Report() = default;
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    const QString& objectName() const { return name_; }
    // Width of the printable area in millimetres.
    double pageWidth() const;

    // The data sets the items read, owned by the report; every one must be open to print.
    DataSet& bind(store::Table& table);
    DataSet& bind(store::Query& query, const QString& name);

    Band& pageHeader(double height);
    Band& pageFooter(double height);
    Band& detail(DataSet& master, double height);
    SubDetail& addSubDetail(QString name, DataSet& data, double height);
    Band& summary(double height);

    // The item of that name on any band; a missing name is a mistake in the report's design.
    template <class T> T& item(const QString& name) const {
        if (auto* found = dynamic_cast<T*>(findItem(name))) return *found;
        throw std::logic_error("report item not found: " + name.toStdString());
    }
    Item* findItem(const QString& name) const;

    // Lays the pages out once, reading the data sets and running the band handlers; today
    // is the date that date items print. Throws store::EngineError when a data set is not
    // open.
    Document layout(const QDate& today);

    // Names the print job and the file written when no printer is installed.
    QString title;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;

private:
    friend class Layouter;
    std::vector<Band*> allBands() const;

    QString name_;
    std::vector<std::unique_ptr<DataSet>> dataSets_;
    std::unique_ptr<Band> pageHeader_, pageFooter_, detail_, summary_;
    DataSet* master_ = nullptr;
    std::vector<std::unique_ptr<SubDetail>> subDetails_;
};

} // namespace reports
