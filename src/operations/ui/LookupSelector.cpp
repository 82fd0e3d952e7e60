// SPDX-License-Identifier: GPL-3.0-or-later
#include "operations/ui/LookupSelector.h"

#include "store/Table.h"

#include <QAbstractItemView>
#include <QSignalBlocker>
#include <QTimer>

#include <algorithm>

namespace operations::ui {

LookupSelector::LookupSelector(const char* name, QString keyField, QString displayField,
                               QWidget* parent)
    : QComboBox(parent), keyField_(std::move(keyField)), displayField_(std::move(displayField)) {
    setObjectName(QLatin1String(name));
    // The box is not editable, so it shows only listed entries.
    setEditable(false);
    setMaxVisibleItems(16);
}

void LookupSelector::reload(store::Table& source, bool sorted) {
    Entries entries;
    // A closed table, or one being edited, yields an empty list.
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
    if (choosing_)
        pendingEntries_ = std::move(entries);
    else
        setEntries(entries);
}

void LookupSelector::setEntries(const Entries& entries) {
    bool same = count() == static_cast<int>(entries.size());
    for (int i = 0; same && i < count(); ++i)
        same = itemText(i) == entries[static_cast<std::size_t>(i)].first &&
               itemData(i) == entries[static_cast<std::size_t>(i)].second;
    // The same list is left alone: clearing it would drop the entry shown and the list's own
    // current row for nothing.
    if (same) return;
    // The key shown before the rebuild is shown again afterwards, or nothing is shown if that key
    // is no longer listed; signals are blocked so the rebuild reports no change.
    const store::Value shown = chosenKey();
    const QSignalBlocker quiet(this);
    clear();
    for (const auto& [text, key] : entries)
        addItem(text, key);
    showKeyNow(shown);
}

void LookupSelector::showKey(const store::Value& key) {
    if (choosing_)
        pendingKey_ = key;
    else
        showKeyNow(key);
}

void LookupSelector::showKeyNow(const store::Value& key) {
    const QSignalBlocker quiet(this);
    // A null key, or one not listed, shows no entry; with duplicate keys, the first match is
    // shown.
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
    // The hook runs before choosing_ is set, so a reload it asks for applies at once and the
    // opened list shows fresh entries.
    if (onDropDown) onDropDown();
    choosing_ = true;
    QComboBox::showPopup();
}

void LookupSelector::hidePopup() {
    QComboBox::hidePopup();
    // The list reports the entry chosen after it has closed, in the same event; the focus
    // coming back to the box on closing reaches the screen before that report.
    QTimer::singleShot(0, this, [this] { choiceOver(); });
}

void LookupSelector::choiceOver() {
    // If the list was opened again before the timer fired, the pending work waits for that list to
    // close.
    if (isVisible() && view()->isVisible()) return; // opened again meanwhile
    choosing_ = false;
    // Entries are applied before the key, so the key is looked up in the new list.
    if (pendingEntries_) {
        const Entries entries = std::move(*pendingEntries_);
        pendingEntries_.reset();
        setEntries(entries);
    }
    if (pendingKey_) {
        const store::Value key = std::move(*pendingKey_);
        pendingKey_.reset();
        showKeyNow(key);
    }
}

store::Value LookupSelector::chosenKey() const {
    return currentIndex() < 0 ? store::Value() : store::Value::fromVariant(currentData());
}

} // namespace operations::ui
