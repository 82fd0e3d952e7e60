// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Filter.h"

#include <QRegularExpression>

#include <variant>

namespace store {

// Keeps the message as a QString as well, since what() only has the std::string copy.
FilterError::FilterError(const QString& message)
    : std::runtime_error(message.toStdString()), message_(message) {}

namespace detail {

enum class CompareOp { Eq, Ne, Lt, Gt, Le, Ge };

struct Literal {
    bool isText;      // 'text' or "text"; otherwise a number as written
    QString text;     // quotes removed and undoubled
    bool hasFraction; // numbers only
    int position;     // where it starts in the filter text, 0-based
};

struct Comparison {
    QString column;
    CompareOp op;
    Literal value;
};

struct NullTest {
    QString column;
    bool negated; // IS NOT NULL
};

struct Negation {
    std::shared_ptr<const FilterNode> operand;
};

struct Junction {
    bool isAnd;
    std::vector<std::shared_ptr<const FilterNode>> operands; // two or more
};

// Nodes point to each other through shared pointers to this wrapper, which can be declared before
// the variant is complete.
struct FilterNode {
    std::variant<Comparison, NullTest, Negation, Junction> v;
};

} // namespace detail

namespace {

using detail::CompareOp;
using detail::FilterNode;
using detail::Literal;
using NodePtr = std::shared_ptr<const FilterNode>;

// Deep enough for any filter the program writes; keeps a malformed text from exhausting
// the stack.
constexpr int maxNesting = 100;

// Positions are 0-based inside the parser and 1-based in the message: a fault at index 4 is
// reported at "posición 5".
[[noreturn]] void fail(const QString& detail, int position) {
    throw FilterError(QStringLiteral("Error en la expresión del filtro: %1 en la posición %2")
                          .arg(detail)
                          .arg(position + 1));
}

bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}
// Only ASCII letters and '_' can start a bare name; any other name must be written in brackets.
bool isNameStart(QChar c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}
bool isNameChar(QChar c) {
    return isNameStart(c) || isAsciiDigit(c);
}
bool isOperatorChar(QChar c) {
    return c == u'=' || c == u'<' || c == u'>' || c == u'!';
}

enum class Tok { Word, Name, String, Number, Op, Open, Close, End };

struct Token {
    Tok kind;
    QString text;          // word, bracketed name, string contents, number or operator
    int position;          // 0-based
    bool hasFraction = {}; // numbers only
};

// Holds a reference to the text, which must outlive the lexer; Filter::parse uses it within one
// expression.
class Lexer {
public:
    explicit Lexer(const QString& text) : s_(text) {}

    // Skips white space between tokens and always ends the list with an End token placed at the
    // text's length.
    std::vector<Token> tokens() {
        std::vector<Token> out;
        for (;;) {
            while (i_ < s_.size() && s_[i_].isSpace())
                ++i_;
            if (i_ >= s_.size()) {
                out.push_back({Tok::End, {}, int(i_)});
                return out;
            }
            out.push_back(next());
        }
    }

private:
    // Returns a null QChar past the end, so lookahead needs no bounds check and never matches a
    // digit or operator.
    QChar at(qsizetype k) const { return k < s_.size() ? s_[k] : QChar(); }

    Token next() {
        const int start = int(i_);
        const QChar c = s_[i_];
        if (c == u'(' || c == u')') {
            ++i_;
            return {c == u'(' ? Tok::Open : Tok::Close, QString(c), start};
        }
        if (c == u'\'' || c == u'"') return quoted(c);
        if (c == u'[') return bracketed();
        // A sign starts a number only when a digit follows: "a > -5" gives the number "-5", while
        // "-x" falls through to the unexpected-character error.
        if (isAsciiDigit(c) || ((c == u'-' || c == u'+') && isAsciiDigit(at(i_ + 1))))
            return number();
        if (isNameStart(c)) {
            while (i_ < s_.size() && isNameChar(s_[i_]))
                ++i_;
            return {Tok::Word, s_.mid(start, i_ - start), start};
        }
        // Only a single '=' is accepted; "==" or "=<" are reported whole as an unknown operator.
        if (c == u'=') {
            ++i_;
            if (isOperatorChar(at(i_))) unknownOperator(start);
            return {Tok::Op, QStringLiteral("="), start};
        }
        // Accepts <, >, <=, >=, <> and !=; a lone '!' fails, and a third operator character, as in
        // "<=>", reports the whole run.
        if (c == u'<' || c == u'>' || c == u'!') {
            const QChar n = at(i_ + 1);
            const bool twoChars = n == u'=' || (c == u'<' && n == u'>');
            if (c == u'!' && n != u'=') fail(QStringLiteral("carácter inesperado '!'"), start);
            i_ += twoChars ? 2 : 1;
            if (isOperatorChar(at(i_))) unknownOperator(start);
            return {Tok::Op, s_.mid(start, i_ - start), start};
        }
        fail(QStringLiteral("carácter inesperado '%1'").arg(c), start);
    }

    [[noreturn]] void unknownOperator(int start) const {
        qsizetype end = start;
        while (isOperatorChar(at(end)))
            ++end;
        fail(QStringLiteral("operador de comparación desconocido '%1'")
                 .arg(s_.mid(start, end - start)),
             start);
    }

    // A doubled quote of the opening kind stands for one, so 'O''Brien' gives O'Brien; the other
    // quote kind is plain text inside.
    Token quoted(QChar quote) {
        const int start = int(i_);
        QString text;
        for (++i_;; ++i_) {
            if (i_ >= s_.size()) fail(QStringLiteral("texto sin comilla de cierre"), start);
            if (s_[i_] == quote) {
                if (at(i_ + 1) != quote) break;
                ++i_; // a doubled quote stands for one
            }
            text += s_[i_];
        }
        ++i_;
        return {Tok::String, text, start};
    }

    // The name runs to the first ']', so a name cannot contain one; inner blanks are kept, but a
    // name that is only blank is refused.
    Token bracketed() {
        const int start = int(i_);
        const qsizetype close = s_.indexOf(u']', i_ + 1);
        if (close < 0) fail(QStringLiteral("falta ']' para cerrar el nombre del campo"), start);
        const QString name = s_.mid(i_ + 1, close - i_ - 1);
        if (name.trimmed().isEmpty()) fail(QStringLiteral("nombre de campo vacío"), start);
        i_ = close + 1;
        return {Tok::Name, name, start};
    }

    // Digits, then optionally '.' and at least one digit; "5." fails, "5,2" gets the decimal-comma
    // message, and "12abc" or "1.2.3" fail. The text keeps its sign as written.
    Token number() {
        const int start = int(i_);
        ++i_; // sign or first digit
        while (isAsciiDigit(at(i_)))
            ++i_;
        bool fraction = false;
        if (at(i_) == u'.') {
            if (!isAsciiDigit(at(i_ + 1))) fail(QStringLiteral("número mal formado"), start);
            fraction = true;
            i_ += 2;
            while (isAsciiDigit(at(i_)))
                ++i_;
        }
        if (at(i_) == u',')
            fail(QStringLiteral("número mal formado (los decimales se separan con '.')"), start);
        if (isNameChar(at(i_)) || at(i_) == u'.') fail(QStringLiteral("número mal formado"), start);
        return {Tok::Number, s_.mid(start, i_ - start), start, fraction};
    }

    const QString& s_;
    qsizetype i_ = 0;
};

bool isKeyword(const Token& t, const char* word) {
    return t.kind == Tok::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

// These words cannot be bare column names; a column called NULL must be written [NULL].
bool isAnyKeyword(const Token& t) {
    for (const char* k : {"AND", "OR", "NOT", "IS", "NULL"})
        if (isKeyword(t, k)) return true;
    return false;
}

NodePtr makeNode(auto&& alternative) {
    return std::make_shared<const FilterNode>(
        FilterNode{std::forward<decltype(alternative)>(alternative)});
}

// Recursive descent with OR lowest, then AND, then NOT and parentheses: "a=1 OR b=2 AND c=3"
// becomes OR(a=1, AND(b=2, c=3)).
class Parser {
public:
    explicit Parser(std::vector<Token> tokens) : t_(std::move(tokens)) {}

    NodePtr parseAll() {
        NodePtr root = expr();
        if (peek().kind != Tok::End)
            fail(QStringLiteral("se esperaba AND, OR o el fin del filtro"), peek().position);
        return root;
    }

private:
    const Token& peek() const { return t_[i_]; }
    // Never moves past the final End token, so peek stays valid however many tokens a faulty
    // filter asks for.
    const Token& take() { return t_[i_ < t_.size() - 1 ? i_++ : i_]; }

    NodePtr expr() { return junction(false); }
    NodePtr term() { return junction(true); }

    // Builds one flat node per run: "a=1 AND b=2 AND c=3" gives one Junction with three operands,
    // and a single operand is returned alone.
    NodePtr junction(bool isAnd) {
        const char* keyword = isAnd ? "AND" : "OR";
        std::vector<NodePtr> operands{isAnd ? factor() : term()};
        while (isKeyword(peek(), keyword)) {
            take();
            operands.push_back(isAnd ? factor() : term());
        }
        if (operands.size() == 1) return operands.front();
        return makeNode(detail::Junction{isAnd, std::move(operands)});
    }

    NodePtr factor() {
        const Token& t = peek();
        if (isKeyword(t, "NOT") || t.kind == Tok::Open) {
            // NOT and parentheses share one depth count, so 101 nested levels of either fail
            // before the recursion goes deeper.
            if (++depth_ > maxNesting)
                fail(QStringLiteral("demasiados niveles de anidamiento"), t.position);
            take();
            NodePtr inner;
            if (t.kind == Tok::Open) {
                inner = expr();
                if (peek().kind != Tok::Close)
                    fail(QStringLiteral("se esperaba ')'"), peek().position);
                take();
            } else {
                // NOT applies to the next factor only: "NOT a=1 AND b=2" gives AND(NOT a=1, b=2).
                inner = makeNode(detail::Negation{factor()});
            }
            --depth_;
            return inner;
        }
        return comparison();
    }

    NodePtr comparison() {
        const Token column = take();
        if (column.kind != Tok::Name && (column.kind != Tok::Word || isAnyKeyword(column)))
            fail(QStringLiteral("se esperaba un nombre de campo"), column.position);

        if (isKeyword(peek(), "IS")) {
            take();
            const bool negated = isKeyword(peek(), "NOT");
            if (negated) take();
            if (!isKeyword(peek(), "NULL"))
                fail(QStringLiteral("se esperaba NULL"), peek().position);
            take();
            return makeNode(detail::NullTest{column.text, negated});
        }

        const Token op = take();
        if (op.kind != Tok::Op)
            fail(QStringLiteral("se esperaba un operador de comparación"), op.position);
        const CompareOp compare = toCompareOp(op.text);

        const Token value = take();
        // "= NULL" is read as IS NULL and "<> NULL" as IS NOT NULL; any other operator with NULL
        // is an error.
        if (isKeyword(value, "NULL")) {
            if (compare != CompareOp::Eq && compare != CompareOp::Ne)
                fail(QStringLiteral("NULL solo se compara con = o <>"), op.position);
            return makeNode(detail::NullTest{column.text, compare == CompareOp::Ne});
        }
        if (value.kind != Tok::String && value.kind != Tok::Number)
            fail(QStringLiteral("se esperaba un valor"), value.position);
        const Literal literal{value.kind == Tok::String, value.text, value.hasFraction,
                              value.position};
        return makeNode(detail::Comparison{column.text, compare, literal});
    }

    // Only operators the lexer produced arrive here, so anything not matched above is ">=".
    static CompareOp toCompareOp(const QString& op) {
        if (op == u"=") return CompareOp::Eq;
        if (op == u"<>" || op == u"!=") return CompareOp::Ne;
        if (op == u"<") return CompareOp::Lt;
        if (op == u">") return CompareOp::Gt;
        if (op == u"<=") return CompareOp::Le;
        return CompareOp::Ge;
    }

    std::vector<Token> t_;
    std::size_t i_ = 0;
    int depth_ = 0;
};

QString sqlOperator(CompareOp op) {
    switch (op) {
    case CompareOp::Eq:
        return QStringLiteral("=");
    case CompareOp::Ne:
        return QStringLiteral("<>");
    case CompareOp::Lt:
        return QStringLiteral("<");
    case CompareOp::Gt:
        return QStringLiteral(">");
    case CompareOp::Le:
        return QStringLiteral("<=");
    case CompareOp::Ge:
        break;
    }
    return QStringLiteral(">=");
}

// The literal converted to what the column stores.
Value bindValue(const QString& column, FieldKind kind, const Literal& lit) {
    // The literal as shown in messages: text is put back in quotes, a number stays as written.
    const QString shown = lit.isText ? QStringLiteral("'%1'").arg(lit.text) : lit.text;
    // A text column takes the literal's text whether it was quoted or not, so [Nombre] = 12
    // compares with the text "12".
    if (kind == FieldKind::Text) return Value(lit.text);

    // Quoted or not, the text must be whole digits that fit in 64 bits: 12.0 fails on its
    // fraction, 99999999999999999999 fails in toLongLong.
    if (isWholeNumber(kind)) {
        static const QRegularExpression whole(QStringLiteral("^[+-]?[0-9]+$"));
        bool ok = !lit.hasFraction && whole.match(lit.text).hasMatch();
        const qlonglong n = ok ? lit.text.toLongLong(&ok) : 0;
        if (!ok)
            fail(QStringLiteral("el valor %1 no es un número entero válido para el campo %2")
                     .arg(shown, column),
                 lit.position);
        return Value(std::int64_t{n});
    }

    if (kind == FieldKind::Float) {
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+(\\.[0-9]+)?$"));
        bool ok = number.match(lit.text).hasMatch();
        const double d = ok ? lit.text.toDouble(&ok) : 0.0;
        if (!ok)
            fail(QStringLiteral("el valor %1 no es un número válido para el campo %2")
                     .arg(shown, column),
                 lit.position);
        return Value(d);
    }

    // Date: written day first, stored as ISO text.
    static const QRegularExpression dmy(QStringLiteral("^([0-9]{1,2})/([0-9]{1,2})/([0-9]{4})$"));
    const auto m = dmy.match(lit.text);
    // A date must be quoted; the match fixes the shape and QDate the calendar, so '31/02/2024'
    // fails.
    const QDate date =
        lit.isText && m.hasMatch()
            ? QDate(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt())
            : QDate();
    if (!date.isValid())
        fail(QStringLiteral("el valor %1 no es una fecha dd/mm/aaaa válida para el campo %2")
                 .arg(shown, column),
             lit.position);
    return Value(dateToStored(date));
}

template <class... F> struct Overloaded : F... { using F::operator()...; };

// Column names go through `resolve`; each value goes into `binds` in the order of the '?'
// placeholders in the text.
class SqlWriter {
public:
    SqlWriter(const std::function<FilterColumn(const QString&)>& resolve, std::vector<Value>& binds)
        : resolve_(resolve), binds_(binds) {}

    QString write(const FilterNode& node) {
        return std::visit(
            Overloaded{
                [&](const detail::Comparison& c) {
                    const FilterColumn col = resolve_(c.column);
                    binds_.push_back(bindValue(c.column, col.kind, c.value));
                    return QStringLiteral("%1 %2 ?").arg(col.sqlName, sqlOperator(c.op));
                },
                [&](const detail::NullTest& n) {
                    const FilterColumn col = resolve_(n.column);
                    return col.sqlName + (n.negated ? QStringLiteral(" IS NOT NULL")
                                                    : QStringLiteral(" IS NULL"));
                },
                [&](const detail::Negation& n) {
                    const QString inner = write(*n.operand);
                    // A Junction is already written in parentheses, so only other operands get
                    // their own.
                    const bool wrapped = std::holds_alternative<detail::Junction>(n.operand->v);
                    return QStringLiteral("NOT ") + (wrapped ? inner : u'(' + inner + u')');
                },
                [&](const detail::Junction& j) {
                    QStringList parts;
                    for (const NodePtr& operand : j.operands)
                        parts << write(*operand);
                    const QString glue = j.isAnd ? QStringLiteral(" AND ") : QStringLiteral(" OR ");
                    return u'(' + parts.join(glue) + u')';
                },
            },
            node.v);
    }

private:
    const std::function<FilterColumn(const QString&)>& resolve_;
    std::vector<Value>& binds_;
};

} // namespace

// A blank text gives the empty filter, which converts to no SQL.
Filter Filter::parse(const QString& text) {
    if (text.trimmed().isEmpty()) return {};
    return Filter(Parser(Lexer(text).tokens()).parseAll());
}

QString Filter::toSql(const std::function<FilterColumn(const QString&)>& resolve,
                      std::vector<Value>& binds) const {
    if (isEmpty()) return {};
    // A FilterError thrown from bindValue midway leaves the caller's binds as they were.
    std::vector<Value> own; // appended only when the whole filter converts
    const QString sql = SqlWriter(resolve, own).write(*root_);
    binds.insert(binds.end(), own.begin(), own.end());
    return sql;
}

} // namespace store
