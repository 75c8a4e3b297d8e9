/*
 * Turns driver answers and typed text into checked values for the tabs, keeping no state between
 * calls. Most checks refuse the whole input at the first bad part, while the program listing is
 * read line by line and goes on past lines it cannot use.
 */
#include "gui/commissioning/TcuValues.h"

#include <QCoreApplication>
#include <QJsonArray>

#include "client/ProgramListing.h"
#include "gui/driver/JsonValues.h"

namespace gui {

std::optional<std::array<int, kGroups>> fixedFromResult(const QJsonValue& result) {
    const QJsonArray list = result.toArray();
    // All or nothing: a list of another length, or with one entry that is no number, gives no
    // values at all. A missing result counts as an empty list and is refused here too.
    if (list.size() != kGroups) return std::nullopt;
    std::array<int, kGroups> values{};
    for (int i = 0; i < kGroups; ++i) {
        if (!list.at(i).isDouble()) return std::nullopt;
        // Every negative number becomes -1, so -5 and -1 both mean not fixed; 0 stays a fixed
        // value of 0 %.
        values[static_cast<std::size_t>(i)] = jsonInt(list.at(i)) < 0 ? -1 : jsonInt(list.at(i));
    }
    return values;
}

QString fixedText(int percent) {
    return percent < 0 ? QCoreApplication::translate("TcuValues", "not fixed")
                       : QCoreApplication::translate("TcuValues", "%1 %").arg(percent);
}

std::optional<std::array<int, 4>> unitAddress(const QString& text, QString* problem) {
    const QStringList parts = text.trimmed().split(QLatin1Char('.'));
    std::array<int, 4> address{};
    bool ok = parts.size() == 4;
    for (int i = 0; ok && i < 4; ++i) {
        const QString& part = parts.at(i);
        bool number = !part.isEmpty() && part.size() <= 3;
        for (const QChar c : part) number = number && c.isDigit() && c.unicode() < 128;
        const int v = number ? part.toInt() : -1;
        ok = number && v >= 0 && v <= 255;
        address[static_cast<std::size_t>(i)] = v;
    }
    if (ok) return address;
    if (problem)
        *problem = QCoreApplication::translate("TcuValues", "The address must be four numbers a.b.c.d, each 0-255, not \"%1\".")
                       .arg(text);
    return std::nullopt;
}

QString controlSettingProblem(const QString& text) {
    if (text.isEmpty()) return QCoreApplication::translate("TcuValues", "The control setting must not be empty.");
    for (const QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() >= 0x7F)
            return QCoreApplication::translate("TcuValues", "The control setting may hold printable ASCII characters only.");
    return QString();
}

// An absent result reads as an empty list and leaves all groups at 0.
std::array<long, kGroups> wattsFromListing(const QJsonValue& result, QStringList* unread) {
    std::array<long, kGroups> watts{};
    for (const QJsonValue& line : result.toArray()) {
        const QString text = line.toString();
        const auto entry = client::parseProgramLine(text.toStdString());
        // Groups count from 1 and the array from 0, so group 16 goes to index 15. If a group is
        // listed twice, the later line wins.
        if (entry && entry->group >= 1 && entry->group <= kGroups)
            watts[static_cast<std::size_t>(entry->group - 1)] = entry->watts;
        else if (unread)
            *unread << text;
    }
    return watts;
}

}  // namespace gui
