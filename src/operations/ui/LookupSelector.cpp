#include "operations/ui/LookupSelector.h"

#include "store/Table.h"

#include <QSignalBlocker>

#include <algorithm>
#include <utility>
#include <vector>

namespace operations::ui {

LookupSelector::LookupSelector(const char* name, QString keyField, QString displayField,
                               QWidget* parent)
    : QComboBox(parent), keyField_(std::move(keyField)), displayField_(std::move(displayField)) {
    setObjectName(QLatin1String(name));
    setEditable(false);
    setMaxVisibleItems(16);
}

void LookupSelector::reload(store::Table& source, bool sorted) {
    const store::Value shown = chosenKey();
    std::vector<std::pair<QString, QVariant>> entries;
    if (source.isOpen() && !source.isEditing()) {
        const store::Table::Bookmark current = source.bookmark();
        for (source.first(); !source.eof(); source.next())
            entries.emplace_back(source.field(displayField_).displayText(),
                                 source.field(keyField_).value().toVariant());
        source.gotoBookmark(current);
    }
    if (sorted)
        std::stable_sort(entries.begin(), entries.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& [text, key] : entries)
        addItem(text, key);
    showKey(shown);
}

void LookupSelector::showKey(const store::Value& key) {
    const QSignalBlocker quiet(this);
    int index = -1;
    if (!key.isNull())
        for (int i = 0; i < count(); ++i)
            if (store::Value::fromVariant(itemData(i)) == key) {
                index = i;
                break;
            }
    setCurrentIndex(index);
}

void LookupSelector::showPopup() {
    if (onDropDown) onDropDown();
    QComboBox::showPopup();
}

store::Value LookupSelector::chosenKey() const {
    return currentIndex() < 0 ? store::Value() : store::Value::fromVariant(currentData());
}

} // namespace operations::ui
