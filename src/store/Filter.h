// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "store/FieldKind.h"
#include "store/Value.h"

#include <QString>

#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

namespace store {

// A filter text that cannot be parsed, or whose values do not fit their columns.
class FilterError : public std::runtime_error {
public:
    explicit FilterError(const QString& message);
    QString message() const { return message_; }

private:
    QString message_;
};

// How a column named in a filter is written in SQL and what it holds.
struct FilterColumn {
    QString sqlName; // already quoted, ready to paste
    FieldKind kind;
};

namespace detail {
struct FilterNode;
}

// A table filter such as `Anio = 2024 AND (Anticipo IS NULL OR Presentada = 'S')`.
//
//   expr       := term (OR term)*
//   term       := factor (AND factor)*
//   factor     := NOT factor | '(' expr ')' | comparison
//   comparison := column op literal | column IS [NOT] NULL | column (= | <>) NULL
//   op         := = | <> | != | < | > | <= | >=
//   column     := identifier | [any name]
//   literal    := 'text' | "text" | number          (a quote is doubled inside its text)
//
// Keywords are case-insensitive; numbers use '.' for decimals. The filter never turns into
// SQL by pasting its text: every literal becomes a bound value converted to its column's kind.
class Filter {
public:
    Filter() = default; // empty: lets every row through

    // Empty or blank text gives the empty filter. Throws FilterError.
    static Filter parse(const QString& text);

    bool isEmpty() const { return root_ == nullptr; }

    // Builds a WHERE fragment with `?` placeholders and appends its values to `binds` in
    // order. `resolve` maps a column as written to its SQL name and kind (and throws
    // FilterError for an unknown one). Throws FilterError when a literal does not fit its
    // column: a fraction for a whole number, a text that is no number, a date that is not a
    // valid dd/mm/yyyy. The empty filter gives an empty string.
    QString toSql(const std::function<FilterColumn(const QString&)>& resolve,
                  std::vector<Value>& binds) const;

private:
    explicit Filter(std::shared_ptr<const detail::FilterNode> root) : root_(std::move(root)) {}

    std::shared_ptr<const detail::FilterNode> root_;
};

} // namespace store
