#include "store/Csv.h"

#include <QByteArrayView>

namespace store::csv {

CsvError::CsvError(int line, const QString& detail)
    : std::runtime_error(QStringLiteral("Línea %1: %2").arg(line).arg(detail).toStdString()),
      line_(line), message_(QStringLiteral("Línea %1: %2").arg(line).arg(detail)) {}

namespace {

class Reader {
public:
    explicit Reader(QByteArrayView data) : d_(data) {}

    std::vector<Record> records() {
        std::vector<Record> out;
        while (!atEnd()) {
            const bool blank = lineEndAt(i_);
            Record record{line_, {}};
            for (;;) {
                record.cells.push_back(field());
                if (atEnd()) break;
                if (d_[i_] == ',') {
                    ++i_;
                    continue;
                }
                skipLineEnd(); // field() stops only at ',', a line end or the end
                break;
            }
            if (blank && atEnd()) break; // the empty last line
            out.push_back(std::move(record));
        }
        return out;
    }

private:
    bool atEnd() const { return i_ >= d_.size(); }
    char at(qsizetype k) const { return k < d_.size() ? d_[k] : '\0'; }
    bool lineEndAt(qsizetype k) const {
        return at(k) == '\n' || (at(k) == '\r' && at(k + 1) == '\n');
    }

    void skipLineEnd() {
        i_ += at(i_) == '\r' ? 2 : 1;
        ++line_;
    }

    Cell field() {
        if (at(i_) == '"') return quoted();
        const qsizetype start = i_;
        while (!atEnd() && d_[i_] != ',' && !lineEndAt(i_)) {
            if (d_[i_] == '"')
                throw CsvError(line_, QStringLiteral("comillas dentro de un campo sin comillas"));
            if (d_[i_] == '\r')
                throw CsvError(line_, QStringLiteral("retorno de carro sin salto de línea"));
            ++i_;
        }
        if (i_ == start) return std::nullopt;
        return decode(d_.sliced(start, i_ - start), line_);
    }

    Cell quoted() {
        const int startLine = line_;
        QByteArray bytes;
        for (++i_;; ++i_) {
            if (atEnd()) throw CsvError(startLine, QStringLiteral("comillas sin cerrar"));
            const char c = d_[i_];
            if (c == '"') {
                if (at(i_ + 1) != '"') break;
                ++i_; // a doubled quote stands for one
            } else if (c == '\n') {
                ++line_;
            }
            bytes += c;
        }
        ++i_;
        if (!atEnd() && at(i_) != ',' && !lineEndAt(i_))
            throw CsvError(line_, QStringLiteral("texto después de las comillas de cierre"));
        return decode(bytes, startLine);
    }

    static QString decode(QByteArrayView bytes, int line) {
        if (!bytes.isValidUtf8())
            throw CsvError(line, QStringLiteral("texto que no es UTF-8 válido"));
        return QString::fromUtf8(bytes);
    }

    QByteArrayView d_;
    qsizetype i_ = 0;
    int line_ = 1;
};

bool needsQuotes(const QString& s) {
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace()) return true;
    for (const QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
}

} // namespace

std::vector<Record> parse(const QByteArray& utf8) {
    QByteArrayView data(utf8);
    if (data.startsWith("\xEF\xBB\xBF")) data = data.sliced(3);
    return Reader(data).records();
}

QByteArray writeRecord(const std::vector<Cell>& cells) {
    QByteArray out;
    for (std::size_t k = 0; k < cells.size(); ++k) {
        if (k > 0) out += ',';
        if (!cells[k]) continue;
        QByteArray bytes = cells[k]->toUtf8();
        if (needsQuotes(*cells[k]))
            out += '"' + bytes.replace('"', "\"\"") + '"';
        else
            out += bytes;
    }
    out += '\n';
    return out;
}

} // namespace store::csv
