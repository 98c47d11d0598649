/*
 * Keeps one shared set of run services, made on first use, and forwards each call to its service
 * only when that service is installed.
 */
#include "engine/build/run_services.h"

namespace nq {

TnqRunServices& runServices()
{
    static TnqRunServices services;
    return services;
}

void prepareScript(StringList& script)
{
    // An empty script is not passed on, even when a service is installed.
    if (runServices().PrepareScript && !script.empty())
        runServices().PrepareScript(script);
}

void doScript(const StringList& script)
{
    if (runServices().DoScript && !script.empty())
        runServices().DoScript(script);
}

void attachReport(TnqReport& report)
{
    if (runServices().AttachReport)
        runServices().AttachReport(report);
}

} // namespace nq
