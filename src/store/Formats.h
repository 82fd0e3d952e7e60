// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QChar>
#include <QDate>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <vector>

// Number and date texts of the whole program: the fixed format settings, the strict
// conversions of text to values, the display formats of numbers ("$ #,##0.00") and the edit
// masks of typed fields ("!99/99/0000;1;_"). Nothing here reads the operating system's
// regional settings.
namespace store::formats {

struct Settings {
    QChar decimalSeparator{'.'};
    QChar thousandsSeparator{' '};
    QString currencySymbol{"$"};
    int currencyDecimals{2};
    QChar dateSeparator{'/'};
    QString shortDateFormat{"dd/mm/yyyy"};
};

// The settings fixed at start-up and kept for the whole run.
const Settings& settings();

// A text that is not a number or a date of this program, or that does not suit a mask.
class ConversionError : public std::runtime_error {
public:
    explicit ConversionError(const QString& msg);
    QString message() const { return message_; }

private:
    QString message_;
};

// Strict conversions: blanks around the text are allowed, an optional sign, "." as the only
// decimal mark (a "," is refused) and no thousands separators. Floats accept an exponent and
// must lie within the range of a double.
long double toFloat(const QString& text);
std::int64_t toInt(const QString& text);
// "dd/mm/yyyy", day first; day and month of one or two digits (blanks before each number
// are allowed, as a "!" date mask stores them), the year of four.
QDate toDate(const QString& text);

// "dd/mm/yyyy"; empty for an invalid date.
QString dateToText(const QDate& d);
// The plain text of a float for storage, parameters and files: the shortest text that reads
// back as the same double, in fixed notation ("1.5", "1200", "-3.25").
QString floatToText(double v);

// Shows a number through a display format: "0" a digit always shown, "#" a digit shown when
// significant, "," turns on the thousands separator, "." the decimal point, quoted text and
// any other character copied as it stands. Up to three sections "positive;negative;zero";
// with one section a negative number gets a leading "-". An empty format gives floatToText.
QString formatFloat(const QString& format, long double v);

// An edit mask "pattern;keepLiterals;blank", as applied to a typed field.
class EditMask {
public:
    static EditMask parse(const QString& mask);

    bool isEmpty() const { return slots_.empty(); }
    QString pattern() const { return pattern_; }
    bool keepsLiterals() const { return keepLiterals_; }
    QChar blank() const { return blank_; }
    int length() const { return static_cast<int>(slots_.size()); }

    // The same mask in QLineEdit::inputMask notation ("00/00/9999;_").
    QString qtInputMask() const;
    // The text stored for what was typed. `typed` is either the edit text (literals in place,
    // blanks or the blank character for untyped positions) or just the typed characters,
    // where typing a literal skips to it. Nothing typed stores "".
    QString toStored(const QString& typed) const;
    // The edit text for a stored value: literals in place and the blank character for the
    // untyped positions. A stored text that does not suit the mask is returned unchanged.
    QString toDisplay(const QString& stored) const;
    // Every required position holds a valid character.
    bool isComplete(const QString& typed) const;

private:
    struct Slot {
        QChar literal;      // null for a position to type
        char kind = 0;      // '9', '0', 'A', 'a', 'L', 'l', 'C', 'c' or '#'
        int letterCase = 0; // 1 upper, -1 lower, 0 as typed
    };

    std::vector<QChar> fit(const QString& text) const;
    void justify(std::vector<QChar>& cells) const;
    QString render(const std::vector<QChar>& cells, bool literals, QChar empty) const;

    QString pattern_;
    bool keepLiterals_ = true;
    QChar blank_{'_'};
    bool leadingBlanks_ = false;
    std::vector<Slot> slots_;
};

} // namespace store::formats
