#pragma once
// The two application servers the print module connects to: the transfer-control
// server and the company-information server. Registering makes them available to
// platform::RemoteConnection under their ProgIDs and class ids.

namespace servers {

inline constexpr const char* kTransferServerProgId = "quorvex.coquorvex";
inline constexpr const char* kTransferServerClassId = "{6E25FF49-62E2-4C81-8832-D7EB82A5FE42}";
inline constexpr const char* kCompanyServerProgId = "VelmoMISServer.CoCompanyInfo";
inline constexpr const char* kCompanyServerClassId = "{19D455E5-E340-4D1D-9435-4443515DDE6D}";

void registerApplicationServers();

} // namespace servers
