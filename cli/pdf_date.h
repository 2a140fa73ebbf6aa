#pragma once
// A PDF's creation date set from SOURCE_DATE_EPOCH instead of the clock, so that the same drawing
// gives the same bytes on every run and in every time zone. That the date is all that differs,
// and the form of the table it moves, are Qt's habits: the Qt assumptions "PDF bytes" and "PDF
// cross-reference table" in tests/support/qt_assumptions.h.

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>

namespace cli {

// The seconds since 1970-01-01 00:00 UTC that SOURCE_DATE_EPOCH holds; nothing when it is not
// set. False, with the reason, when it is set to anything but a whole number of seconds from 0
// to the end of the year 9999.
bool SourceDateEpoch(std::optional<std::int64_t>& seconds, std::string& why);

// Replaces the creation date that Qt's PDF writer put in the document's information with the
// given moment as a UTC date, "D:YYYYMMDDHHmmSSZ", and moves the cross-reference table's offsets
// and its start by the change in length. False, and pdf untouched, when pdf lacks the date or a
// table of the one-section form that writer makes.
bool SetPdfCreationDate(QByteArray& pdf, std::int64_t secondsSinceEpoch);

}  // namespace cli
