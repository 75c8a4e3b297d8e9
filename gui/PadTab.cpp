#include "gui/PadTab.h"

namespace gui {

// Out of line, so the class has one home for its virtual table and moc code.
PadTab::~PadTab() = default;

QString PadTab::withoutMnemonic(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&')) {
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('&')) out += QLatin1Char('&');
            else continue;
            ++i;
            continue;
        }
        out += text.at(i);
    }
    return out;
}

}  // namespace gui
