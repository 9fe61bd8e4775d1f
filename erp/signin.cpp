// Start-up steps 22, 25 and 26: the ERP users and rights, and the check of the ERP user
// remembered for this login.
#include "erp/dbs.h"
#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/ini_file.h"
#include "util/scramble_text.h"

namespace velka::erp {

void ErpSession::defineUserDatasets() {
    using db::DataType;
    // The users with the customer record each one is linked to.
    xrhstes.setSql(
        QStringLiteral("select \"xrhstes\".*, \"pelates\".\"Kvdikos\" as \"pelaths_kvdikos\", "
                       "\"pelates\".\"Epvnymia\" as \"pelaths_epvnymia\"\n"
                       "from \"xrhstes\" left join \"pelates\" on \"pelates\".\"Aa\" = \"xrhstes\".\"Pelaths\""));
    xrhstes.setUpdateTable(QStringLiteral("xrhstes"));
    xrhstes.addField(QStringLiteral("Aa"), DataType::integer);
    xrhstes.addField(QStringLiteral("Onoma"), DataType::text, 1000, QStringLiteral("Όνομα"));
    xrhstes.addField(QStringLiteral("Kvdikos"), DataType::text, 1000, QStringLiteral("Κωδικός"));
    xrhstes.addField(QStringLiteral("Dikaivmata"), DataType::integer, 0, QStringLiteral("Δικαιώματα"));
    xrhstes.addField(QStringLiteral("Pelaths"), DataType::integer);
    xrhstes.addField(QStringLiteral("Email"), DataType::text, 1000, QStringLiteral("Email"));
    xrhstes.addField(QStringLiteral("pelaths_kvdikos"), DataType::text, 1000).readOnly = true;
    xrhstes.addField(QStringLiteral("pelaths_epvnymia"), DataType::text, 1000).readOnly = true;

    dikaivmata.setTableName(QStringLiteral("dikaivmata"));
    dikaivmata.addField(QStringLiteral("Aa"), DataType::integer);
    dikaivmata.addField(QStringLiteral("Titlos"), DataType::text, 1000, QStringLiteral("Τίτλος"));
}

void ErpSession::openUsersAndRights() {
    for (db::Dataset* dataset : {&xrhstes, &dikaivmata}) {
        try {
            dataset->open();
        } catch (const FatalError&) {
            throw;
        } catch (const std::exception& e) {
            judgeUserTableError(e);
        }
    }
}

void ErpSession::signIn() {
    erpUserNumber = -1;
    const bool anyUser = xrhstes.isActive() && xrhstes.recordCount() > 0;
    if (anyUser) {
        const QString prv = prvFile();
        const QString key = context_.userName;
        user_ = ScrambleText(
            IniReadWrite(prv, QStringLiteral("Login"), QStringLiteral("username"), user_, grid_col::restore), key,
            Scramble::decode);
        pass_ = ScrambleText(
            IniReadWrite(prv, QStringLiteral("Login"), QStringLiteral("password"), pass_, grid_col::restore), key,
            Scramble::decode);

        // User names hold at most 10 characters: a longer remembered name never matches.
        if (!xrhstes.locate(QStringLiteral("Onoma"), user_.left(10))) {
            setClosePending(true);
        } else {
            if (xrhstes.fieldByName(QStringLiteral("Onoma")).asString() != user_ ||
                xrhstes.fieldByName(QStringLiteral("Kvdikos")).asString() != pass_)
                setClosePending(true);
            // The user's rights record: the one with that number, else the first whose number
            // begins with it.
            if (dikaivmata.isActive()) {
                const QString rights = xrhstes.fieldByName(QStringLiteral("Dikaivmata")).asString();
                if (!dikaivmata.locate(QStringLiteral("Aa"), rights.toInt())) {
                    for (dikaivmata.first(); !dikaivmata.eof(); dikaivmata.next())
                        if (dikaivmata.fieldByName(QStringLiteral("Aa")).asString().startsWith(rights)) break;
                }
            }
            userEmail = xrhstes.fieldByName(QStringLiteral("Email")).asString();
            userCustomerId = xrhstes.fieldByName(QStringLiteral("Pelaths")).asInteger();
            erpUserNumber = xrhstes.fieldByName(QStringLiteral("Aa")).asInteger();
            userPassword = xrhstes.fieldByName(QStringLiteral("Kvdikos")).asString();
        }
    }
    const QString onoma = anyUser ? xrhstes.fieldByName(QStringLiteral("Onoma")).asString() : QString();
    diskLog.write(onoma + QStringLiteral("||") + QStringLiteral("Είσοδος") + QStringLiteral("|2307"));
}

ErpSession::SignInCheck ErpSession::rememberSignIn(const QString& user, const QString& password) {
    if (!xrhstes.isActive() || xrhstes.recordCount() == 0) return SignInCheck::noUsers;
    // The same test as the start-up's: the whole name and the password exactly as stored.
    if (!xrhstes.locate(QStringLiteral("Onoma"), user.left(10)) ||
        xrhstes.fieldByName(QStringLiteral("Onoma")).asString() != user ||
        xrhstes.fieldByName(QStringLiteral("Kvdikos")).asString() != password)
        return SignInCheck::noMatch;
    const QString key = context_.userName;
    IniReadWrite(prvFile(), QStringLiteral("Login"), QStringLiteral("username"),
                 ScrambleText(user, key, Scramble::encode), grid_col::save);
    IniReadWrite(prvFile(), QStringLiteral("Login"), QStringLiteral("password"),
                 ScrambleText(password, key, Scramble::encode), grid_col::save);
    user_ = user;
    pass_ = password;
    setClosePending(false);
    return SignInCheck::remembered;
}

}  // namespace velka::erp
