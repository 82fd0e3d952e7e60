// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/Value.h"

#include <QComboBox>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace store {
class Table;
}

namespace operations::ui {

// A drop-down that lists the rows of a table by one of their fields and stands for the key of
// the chosen row, as a lookup selector does. It lists what the table's view shows when it is
// reloaded; choosing an entry is reported by `activated`.
//
// While its list is open, and until the choice made there has been reported, the entries and
// the entry shown stay as they are: a reload or a `showKey` asked for meanwhile (a focus change
// as the list closes, the handler of the choice itself) is applied once the choice is over, so
// the entry clicked is the entry reported, and the box ends up showing the stored key.
class LookupSelector : public QComboBox {
public:
    LookupSelector(const char* name, QString keyField, QString displayField, QWidget* parent);

    // Lists the rows of `source`, sorted by the shown text when `sorted`; the table's cursor
    // stays where it was.
    void reload(store::Table& source, bool sorted);
    // Shows the entry of `key`, or none.
    void showKey(const store::Value& key);
    store::Value chosenKey() const;
    bool showsEntry() const { return currentIndex() >= 0; }
    // The list is open, or the choice made in it is still being reported.
    bool choosing() const { return choosing_; }

    // Runs each time the list drops down.
    std::function<void()> onDropDown;

    void showPopup() override;
    void hidePopup() override;

private:
    using Entries = std::vector<std::pair<QString, QVariant>>;
    void setEntries(const Entries& entries);
    void showKeyNow(const store::Value& key);
    void choiceOver();

    QString keyField_;
    QString displayField_;
    bool choosing_ = false;
    std::optional<Entries> pendingEntries_;
    std::optional<store::Value> pendingKey_;
};

} // namespace operations::ui
