#pragma once
// The transfer-control server. TranPara2(docNo) selects the document that the body
// provider "dsp_ChgBody_fr" and the header provider "dsp_ChgHeader" then deliver; the
// selection belongs to this server object, so each connection has its own.

#include "platform/remote_connection.h"

#include <memory>
#include <optional>

namespace servers {

class TransferServer : public platform::AppServer {
public:
    explicit TransferServer(std::unique_ptr<platform::SqlDatabase> db);

    nq::Variant callMethod(std::string_view name, std::vector<nq::Variant>& args) override;
    platform::DataPacket providerPacket(std::string_view provider) override;

    // The selected document; none before TranPara2 or after a text that is no document number.
    std::optional<double> selectedDocument() const { return document_; }

    static std::vector<platform::FieldDef> bodyFields();
    static std::vector<platform::FieldDef> headerFields();

private:
    std::unique_ptr<platform::SqlDatabase> db_;
    std::optional<double> document_;
};

// A document number as the user types it: digits with an optional fraction, blanks
// around allowed. Anything else names no document.
std::optional<double> parseDocumentNumber(std::string_view text);

} // namespace servers
