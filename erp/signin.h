// Start-up steps 22, 25 and 26: the ERP users ("xrhstes") and their rights ("dikaivmata"), the
// check of the ERP user remembered for this login, and the remembering of a new one. A
// remembered user that matches no ERP user asks the trouble handler for an orderly close.
#pragma once

#include "db/connection.h"
#include "db/dataset.h"
#include "erp/database_trouble.h"
#include "erp/startup_state.h"

#include <QString>

namespace velka::erp {

class ErpSignIn {
public:
    ErpSignIn(StartupState state, db::Connection& connection, DatabaseTroubleHandler& trouble);

    // Step 22: opens the users and rights; an error is judged by the trouble handler.
    void openUsersAndRights();
    // Steps 25 and 26: finds the remembered user, fills the session's user fields and logs the
    // entry; no match asks for the orderly close.
    void signIn();

    enum class SignInCheck { remembered, noUsers, noMatch };
    // Remembers `user` with `password` as the ERP user this login signs in as (the sign-in file
    // personal/<login>/<login>.prv, scrambled as the ERP writes it), when the ERP's users hold
    // that name and password. `noUsers`: the ERP has no users, nobody needs to sign in;
    // `noMatch`: no user has that name and password, and nothing is written. Raises FileError
    // when the file cannot be written.
    SignInCheck rememberSignIn(const QString& user, const QString& password);
    // The ERP users and their rights are open (step 22).
    bool usersAndRightsOpen() const;
    // "Aa" of the rights record the sign-in chose for the signed-in user; 0 when there is none.
    qint32 signedInRights() const;

private:
    void defineUserDatasets();

    StartupState state_;
    DatabaseTroubleHandler& trouble_;
    db::Dataset users_;
    db::Dataset rights_;
    QString rememberedPassword_;  // of the settings' rememberedUser
};

}  // namespace velka::erp
