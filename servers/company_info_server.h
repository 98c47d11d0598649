#pragma once
// The company-information server: the provider "DataSetProvider_CompanyAll" delivers
// every company record.

#include "platform/remote_connection.h"

#include <memory>

namespace servers {

class CompanyInfoServer : public platform::AppServer {
public:
    explicit CompanyInfoServer(std::unique_ptr<platform::SqlDatabase> db);

    nq::Variant callMethod(std::string_view name, std::vector<nq::Variant>& args) override;
    platform::DataPacket providerPacket(std::string_view provider) override;

private:
    std::unique_ptr<platform::SqlDatabase> db_;
};

} // namespace servers
