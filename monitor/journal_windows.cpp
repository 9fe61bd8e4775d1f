// Windows has no journal: the plain lines of the log are all there is.
#include "monitor/run_journal.h"

namespace velka::monitor {

bool sendToJournal(const QList<QByteArray>&) { return false; }

}  // namespace velka::monitor
