#include "cli/pdf_date.h"

#include <QDateTime>
#include <QTimeZone>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace cli {
namespace {

// 9999-12-31 23:59:59 UTC: the last moment a four-digit year can state.
constexpr std::int64_t LastSecond = 253402300799;

// Each entry of a cross-reference table is 20 bytes: a 10-digit offset, a space, a 5-digit
// generation, a space, n (in use) or f (free), and an end of line of two bytes.
constexpr qsizetype EntrySize = 20;
constexpr qsizetype OffsetDigits = 10;
constexpr qsizetype KindAt = 17;

bool ParseNumber(std::string_view text, std::int64_t& value) {
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc{} && ptr == end && !text.empty();
}

std::string_view View(const QByteArray& bytes, qsizetype from, qsizetype to) {
    return {bytes.constData() + from, static_cast<std::size_t>(to - from)};
}

QByteArray Digits(std::int64_t value, int width) {
    return QByteArray::number(static_cast<qlonglong>(value)).rightJustified(width, '0');
}

}  // namespace

bool SourceDateEpoch(std::optional<std::int64_t>& seconds, std::string& why) {
    seconds.reset();
    const char* text = std::getenv("SOURCE_DATE_EPOCH");
    if (!text) return true;
    std::int64_t value = 0;
    if (!ParseNumber(text, value) || value < 0 || value > LastSecond) {
        why = "SOURCE_DATE_EPOCH is '" + std::string(text) +
              "', not a whole number of seconds since 1970";
        return false;
    }
    seconds = value;
    return true;
}

bool SetPdfCreationDate(QByteArray& pdf, std::int64_t secondsSinceEpoch) {
    constexpr QByteArrayView key = "/CreationDate (";
    const qsizetype keyAt = pdf.indexOf(key);
    if (keyAt < 0) return false;
    const qsizetype dateBegin = keyAt + key.size();
    const qsizetype dateEnd = pdf.indexOf(')', dateBegin);
    const qsizetype tableAt = pdf.lastIndexOf("\nxref\n");
    const qsizetype startAt = pdf.lastIndexOf("\nstartxref\n");
    if (dateEnd < 0 || tableAt < dateEnd || startAt < tableAt) return false;

    const QByteArray date = "D:" +
                            QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, QTimeZone::utc())
                                .toString(QStringLiteral("yyyyMMddHHmmss"))
                                .toLatin1() +
                            "Z";
    const qsizetype shift = date.size() - (dateEnd - dateBegin);

    // The table's one section, "0 COUNT", then its entries.
    const qsizetype sectionAt = tableAt + 6;
    const qsizetype sectionEnd = pdf.indexOf('\n', sectionAt);
    if (sectionEnd < 0) return false;
    const std::string_view section = View(pdf, sectionAt, sectionEnd);
    std::int64_t count = 0;
    const qsizetype entriesAt = sectionEnd + 1;
    if (!section.starts_with("0 ") || !ParseNumber(section.substr(2), count) || count < 1 ||
        count > (pdf.size() - entriesAt) / EntrySize) {
        return false;
    }
    // The trailer follows the last entry; anything else is a table of another form.
    if (!View(pdf, entriesAt + count * EntrySize, pdf.size()).starts_with("trailer")) return false;

    // The objects after the date move with it; those before it, and the free entries, stay.
    QByteArray edited = pdf;
    for (qsizetype k = 0; k < count; ++k) {
        const qsizetype entry = entriesAt + k * EntrySize;
        std::int64_t offset = 0;
        if (!ParseNumber(View(edited, entry, entry + OffsetDigits), offset)) return false;
        if (edited[entry + KindAt] != 'n' || offset < dateEnd) continue;
        edited.replace(entry, OffsetDigits, Digits(offset + shift, OffsetDigits));
    }
    // The table itself lies after the date, so its start moves too.
    const qsizetype startNumber = startAt + 11;
    qsizetype startEnd = startNumber;
    while (startEnd < edited.size() && edited[startEnd] >= '0' && edited[startEnd] <= '9') {
        ++startEnd;
    }
    std::int64_t start = 0;
    if (!ParseNumber(View(edited, startNumber, startEnd), start)) return false;
    edited.replace(startNumber, startEnd - startNumber, QByteArray::number(start + shift));
    edited.replace(dateBegin, dateEnd - dateBegin, date);
    pdf = std::move(edited);
    return true;
}

}  // namespace cli
