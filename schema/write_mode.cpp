// Switching a database's forced writes through the client's attach options (the data-access
// layer has no SQL for it: Firebird keeps the mode in the database header).
#include <firebird/Interface.h>

#include "db/fb_client.h"
#include "schema/schema.h"

namespace velka::schema {

namespace {

// Formats the client's error into a fixed buffer; its size is passed along, so a longer message is
// cut to fit.
QString statusText(Firebird::IUtil* util, Firebird::IStatus* status) {
    char buffer[2048];
    util->formatStatus(buffer, sizeof buffer, status);
    return QString::fromUtf8(buffer);
}

}  // namespace

// The attach itself carries the new mode in its parameter block, so no statement follows and the
// attachment is closed at once.
void setWrites(const db::ConnectionParams& params, Writes writes) {
    std::shared_ptr<db::FbClient> client = db::FbClient::load(params.clientLibrary);
    Firebird::IStatus* raw = client->master()->getStatus();
    // This wrapper turns an error status into an FbException, which is why the calls below have no
    // checks of their own.
    Firebird::ThrowStatusWrapper status(raw);
    // Declared outside the try so that the handler can tell whether there is a builder to dispose.
    Firebird::IXpbBuilder* dpb = nullptr;
    try {
        dpb = client->util()->getXpbBuilder(&status, Firebird::IXpbBuilder::DPB, nullptr, 0);
        dpb->insertString(&status, isc_dpb_user_name, params.user.toUtf8().constData());
        dpb->insertString(&status, isc_dpb_password, params.password.toUtf8().constData());
        dpb->insertInt(&status, isc_dpb_force_write, writes == Writes::synchronous ? 1 : 0);
        const QByteArray target = params.connectString().toUtf8();
        Firebird::IAttachment* attachment = client->provider()->attachDatabase(
            &status, target.constData(), dpb->getBufferLength(&status), dpb->getBuffer(&status));
        attachment->detach(&status);
        dpb->dispose();
        raw->dispose();
    } catch (const Firebird::FbException& e) {
        // The text is copied out before the status it comes from is disposed.
        const QString message = statusText(client->util(), e.getStatus());
        if (dpb) dpb->dispose();
        raw->dispose();
        throw db::DatabaseError(db::DatabaseError::serverClass, message);
    }
}

}  // namespace velka::schema
