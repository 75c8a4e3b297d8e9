// The values the brightness and program tabs read and write, as plain
// conversions and checks, tested without a window.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace gui {

constexpr int kGroups = 16;

// getFixed's "result": percent per group, -1 where the group is not fixed.
std::optional<std::array<int, kGroups>> fixedFromResult(const QJsonValue& result);
// "40 %" or "not fixed" (translated).
QString fixedText(int percent);

// A unit's address "a.b.c.d", each 0-255; nothing, with the problem, otherwise.
std::optional<std::array<int, 4>> unitAddress(const QString& text, QString* problem);
// The control setting as setCS sends it: printable ASCII, not empty. The
// problem in words, or an empty text when it is fine.
QString controlSettingProblem(const QString& text);

// PCdownload's "result" (absent for an empty table): watts per group, 0
// where the table lists none; lines that name no group 1-16 go to unread.
std::array<long, kGroups> wattsFromListing(const QJsonValue& result, QStringList* unread);

}  // namespace gui
