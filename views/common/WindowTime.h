#pragma once

#include <QString>

// A time as the window shows it. The program keeps times as texts in two forms: the records'
// "2026/12/13 07:54:01" and the file times' "2026-12-13 07:54:01" (util/TimeText.h). Under
// English both are shown in the short date and time of the user's locale (a Japanese locale
// reads as US English there), so a list shows one style; under Japanese the text is shown as it
// comes. A text that holds no such time (empty, "invalid (…)") comes back unchanged.
QString WindowTimeText(const QString& text);
