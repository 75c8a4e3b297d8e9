// Kept apart from TCU_Thread.cpp: only code that starts the initialisation
// needs the command table, and with it every job.
#include "jobs/CommandTable.h"
#include "link/TCU_Thread.h"

namespace tcu {

void TCU_Thread::startInit() {
    state = kInitialising;
    jobs::commandTable().at("init")(runner_, jsonx::nullValue());
}

}  // namespace tcu
