// SPDX-License-Identifier: GPL-3.0-or-later
#include "store/Csv.h"

#include <QBuffer>
#include <QByteArrayView>

namespace store::csv {

CsvError::CsvError(int line, const QString& detail)
    : std::runtime_error(QStringLiteral("Línea %1: %2").arg(line).arg(detail).toStdString()),
      line_(line), message_(QStringLiteral("Línea %1: %2").arg(line).arg(detail)) {}

// The text is read from the device in blocks; what the records already read used is let go
// before each record, so a file of any size is held a record at a time.
class RecordReader::Impl {
public:
    explicit Impl(QIODevice& in) : in_(in) {}

    std::optional<Record> next() {
        if (!started_) {
            started_ = true;
            if (at(0) == '\xEF' && at(1) == '\xBB' && at(2) == '\xBF') i_ = 3;
        }
        if (i_ >= kBlock) {
            buf_.remove(0, i_);
            i_ = 0;
        }
        if (atEnd()) return std::nullopt;
        recordStart_ = i_;
        recordLine_ = line_;
        const bool blank = lineEndAt(i_);
        Record record{line_, {}};
        for (;;) {
            record.cells.push_back(field());
            checkLength(); // a line of nothing but separators grows too
            if (atEnd()) break;
            if (at(i_) == ',') {
                ++i_;
                continue;
            }
            skipLineEnd(); // field() stops only at ',', a line end or the end
            break;
        }
        if (blank && atEnd()) return std::nullopt; // the empty last line
        return record;
    }

private:
    static constexpr qint64 kBlock = 1 << 16;
    // Far beyond any row of the tables (every text has a size of a few hundred characters at
    // most); a record that goes on past it is refused before it fills the memory.
    static constexpr qint64 kMaxRecord = 1 << 20;

    void checkLength() const {
        if (i_ - recordStart_ > kMaxRecord)
            throw CsvError(recordLine_,
                           QStringLiteral("el registro supera 1 MiB; no es una fila de la "
                                          "tabla"));
    }

    // A pipe or a device says it is at its end whenever nothing is buffered yet, so only an
    // empty read ends the text.
    bool fill() {
        if (ended_) return false;
        const QByteArray more = in_.read(kBlock);
        if (more.isEmpty()) {
            ended_ = true;
            return false;
        }
        buf_ += more;
        return true;
    }
    bool atEnd() { return i_ >= buf_.size() && !fill(); }
    char at(qsizetype k) {
        while (k >= buf_.size())
            if (!fill()) return '\0';
        return buf_[k];
    }
    bool lineEndAt(qsizetype k) { return at(k) == '\n' || (at(k) == '\r' && at(k + 1) == '\n'); }

    void skipLineEnd() {
        i_ += at(i_) == '\r' ? 2 : 1;
        ++line_;
    }

    Cell field() {
        if (at(i_) == '"') return quoted();
        const qsizetype start = i_;
        while (!atEnd() && at(i_) != ',' && !lineEndAt(i_)) {
            if (at(i_) == '"')
                throw CsvError(line_, QStringLiteral("comillas dentro de un campo sin comillas"));
            if (at(i_) == '\r')
                throw CsvError(line_, QStringLiteral("retorno de carro sin salto de línea"));
            ++i_;
            checkLength();
        }
        if (i_ == start) return std::nullopt;
        return decode(QByteArrayView(buf_).sliced(start, i_ - start), line_);
    }

    Cell quoted() {
        const int startLine = line_;
        QByteArray bytes;
        for (++i_;; ++i_) {
            if (atEnd()) throw CsvError(startLine, QStringLiteral("comillas sin cerrar"));
            const char c = at(i_);
            if (c == '"') {
                if (at(i_ + 1) != '"') break;
                ++i_; // a doubled quote stands for one
            } else if (c == '\n') {
                ++line_;
            }
            bytes += c;
            checkLength();
        }
        ++i_;
        if (!atEnd() && at(i_) != ',' && !lineEndAt(i_))
            throw CsvError(line_, QStringLiteral("texto después de las comillas de cierre"));
        return decode(bytes, startLine);
    }

    // A byte order mark is only a mark at the very start of the file; inside a field it
    // would vanish in the conversion, so it is refused rather than dropped.
    static QString decode(QByteArrayView bytes, int line) {
        if (!bytes.isValidUtf8())
            throw CsvError(line, QStringLiteral("texto que no es UTF-8 válido"));
        if (bytes.indexOf(QByteArrayView("\xEF\xBB\xBF")) >= 0)
            throw CsvError(line, QStringLiteral("el carácter U+FEFF (marca de orden de bytes) "
                                                "sólo puede estar al comienzo del archivo"));
        return QString::fromUtf8(bytes);
    }

    QIODevice& in_;
    QByteArray buf_;
    qsizetype i_ = 0;
    qsizetype recordStart_ = 0;
    int recordLine_ = 1;
    int line_ = 1;
    bool started_ = false;
    bool ended_ = false;
};

RecordReader::RecordReader(QIODevice& in) : impl_(std::make_unique<Impl>(in)) {}
RecordReader::~RecordReader() = default;

std::optional<Record> RecordReader::next() {
    return impl_->next();
}

namespace {

bool needsQuotes(const QString& s) {
    if (s.isEmpty() || s.front().isSpace() || s.back().isSpace()) return true;
    for (const QChar c : s)
        if (c == u',' || c == u'"' || c == u'\r' || c == u'\n') return true;
    return false;
}

} // namespace

std::vector<Record> parse(const QByteArray& utf8) {
    QByteArray copy = utf8;
    QBuffer in(&copy);
    in.open(QIODevice::ReadOnly);
    RecordReader reader(in);
    std::vector<Record> out;
    while (auto record = reader.next())
        out.push_back(std::move(*record));
    return out;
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
