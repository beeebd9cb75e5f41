/*
 * Draws random GUIDs, formats each as a container file name and returns the first one FileExists
 * accepts in the folder; returns -1 after a failed draw (with a message) or after MaxCandidates
 * draws (silently).
 */
#include "engine/ContainerNaming.h"

#include "engine/ContainerFormat.h"
#include "util/FileQueries.h"
#include "util/MessageService.h"
#include "util/MessageText.h"

#include <QUuid>

namespace {

constexpr qint64 MaxCandidates = 999999999;

} // namespace

int ContainerName(const QString& folder, QString* name)
{
    for (qint64 n = 0; n < MaxCandidates; ++n) {
        const QUuid guid = QUuid::createUuid();
        if (guid.isNull()) {
            ShowMessage(MsgA(Msg::ContainerNameNotMade), MessageStyle::error());
            return -1;
        }
        const QString candidate = ContainerFormat::ContainerFileName(guid);
        // A candidate is taken only when FileExists returns nonzero for its full path; otherwise
        // another GUID is drawn.
        if (FileExists(folder + QLatin1Char('/') + candidate) != 0) {
            *name = candidate;
            return 0;
        }
    }
    return -1;
}
