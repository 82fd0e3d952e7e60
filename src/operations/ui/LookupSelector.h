#pragma once

#include "store/Value.h"

#include <QComboBox>

#include <functional>

namespace store {
class Table;
}

namespace operations::ui {

// A drop-down that lists the rows of a table by one of their fields and stands for the key of
// the chosen row, as a lookup selector does. It lists what the table's view shows when it is
// reloaded; choosing an entry is reported by `activated`.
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

    // Runs each time the list drops down.
    std::function<void()> onDropDown;

protected:
    void showPopup() override;

private:
    QString keyField_;
    QString displayField_;
};

} // namespace operations::ui
