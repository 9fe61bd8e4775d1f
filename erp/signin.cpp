// Start-up steps 22, 25 and 26: the ERP users and rights, and the check of the ERP user
// remembered for this login.
#include "erp/signin.h"

#include "util/errors.h"
#include "util/fatal_error.h"
#include "util/ini_file.h"
#include "util/scramble_text.h"

namespace velka::erp {

// Only describes the two datasets. Until openUsersAndRights has run they are closed, and signIn
// and rememberSignIn then act as if there were no users.
ErpSignIn::ErpSignIn(StartupState state, db::Connection& connection, DatabaseTroubleHandler& trouble)
    : state_(state),
      trouble_(trouble),
      users_(&connection, QStringLiteral("xrhstes")),
      rights_(&connection, QStringLiteral("dikaivmata")) {
    defineUserDatasets();
}

// The field names must equal the query's columns and aliases, since the other methods look values
// up by them. The left join keeps users without a linked customer; an inner join would drop them
// and the sign-in could not find them.
void ErpSignIn::defineUserDatasets() {
    using db::DataType;
    // The users with the customer record each one is linked to.
    users_.setSql(
        QStringLiteral("select \"xrhstes\".*, \"pelates\".\"Kvdikos\" as \"pelaths_kvdikos\", "
                       "\"pelates\".\"Epvnymia\" as \"pelaths_epvnymia\"\n"
                       "from \"xrhstes\" left join \"pelates\" on \"pelates\".\"Aa\" = \"xrhstes\".\"Pelaths\""));
    users_.setUpdateTable(QStringLiteral("xrhstes"));
    users_.addField(QStringLiteral("Aa"), DataType::integer);
    users_.addField(QStringLiteral("Onoma"), DataType::text, 1000, QStringLiteral("Όνομα"));
    users_.addField(QStringLiteral("Kvdikos"), DataType::text, 1000, QStringLiteral("Κωδικός"));
    users_.addField(QStringLiteral("Dikaivmata"), DataType::integer, 0, QStringLiteral("Δικαιώματα"));
    users_.addField(QStringLiteral("Pelaths"), DataType::integer);
    users_.addField(QStringLiteral("Email"), DataType::text, 1000, QStringLiteral("Email"));
    // This field and the next belong to the joined customer, not to the table that takes the
    // changes.
    users_.addField(QStringLiteral("pelaths_kvdikos"), DataType::text, 1000).readOnly = true;
    users_.addField(QStringLiteral("pelaths_epvnymia"), DataType::text, 1000).readOnly = true;

    rights_.setTableName(QStringLiteral("dikaivmata"));
    rights_.addField(QStringLiteral("Aa"), DataType::integer);
    rights_.addField(QStringLiteral("Titlos"), DataType::text, 1000, QStringLiteral("Τίτλος"));
}

void ErpSignIn::openUsersAndRights() {
    for (db::Dataset* dataset : {&users_, &rights_}) {
        // The try sits inside the loop: when the trouble handler returns after an error of the
        // users, the rights are still tried.
        try {
            dataset->open();
        } catch (const FatalError&) {
            throw;
        } catch (const std::exception& e) {
            trouble_.judgeUserTableError(e);
        }
    }
}

void ErpSignIn::signIn() {
    SessionSettings& s = state_.settings;
    // Set before any check, so a start without users or without a located row leaves -1, which
    // signedInRights reads as nobody signed in.
    s.erpUserNumber = -1;
    const bool anyUser = users_.isActive() && users_.recordCount() > 0;
    if (anyUser) {
        const QString prv = state_.signInFile();
        const QString key = state_.context.userName;
        // The file holds scrambled text with the login name as key. rememberSignIn encodes with
        // the same key, so the two must change together.
        s.rememberedUser = scrambleText(IniReadWrite(prv, QStringLiteral("Login"), QStringLiteral("username"),
                                                     s.rememberedUser, SettingMode::restore),
                                        key, Scramble::decode);
        rememberedPassword_ = scrambleText(IniReadWrite(prv, QStringLiteral("Login"), QStringLiteral("password"),
                                                        rememberedPassword_, SettingMode::restore),
                                           key, Scramble::decode);

        // User names hold at most 10 characters: a longer remembered name never matches.
        if (!users_.locate(QStringLiteral("Onoma"), s.rememberedUser.left(10))) {
            trouble_.setClosePending(true);
        } else {
            if (users_.fieldByName(QStringLiteral("Onoma")).asString() != s.rememberedUser ||
                users_.fieldByName(QStringLiteral("Kvdikos")).asString() != rememberedPassword_)
                trouble_.setClosePending(true);
            // The user's rights record: the one with that number, else the first whose number
            // begins with it.
            if (rights_.isActive()) {
                const QString rights = users_.fieldByName(QStringLiteral("Dikaivmata")).asString();
                // The result is the row rights_ is left on, which signedInRights reads later.
                // Example: with rights 3 and records 12, 30 and 31, number 3 is not found and the
                // loop stops at 30, the first that begins with "3". Without such a record it runs
                // to the end, and signedInRights gives 0.
                if (!rights_.locate(QStringLiteral("Aa"), rights.toInt())) {
                    for (rights_.first(); !rights_.eof(); rights_.next())
                        if (rights_.fieldByName(QStringLiteral("Aa")).asString().startsWith(rights)) break;
                }
            }
            s.userEmail = users_.fieldByName(QStringLiteral("Email")).asString();
            s.userCustomerId = users_.fieldByName(QStringLiteral("Pelaths")).asInteger();
            s.erpUserNumber = users_.fieldByName(QStringLiteral("Aa")).asInteger();
            s.userPassword = users_.fieldByName(QStringLiteral("Kvdikos")).asString();
        }
    }
    // The name of the users' current row, the matched one or where the search stopped.
    const QString currentName = anyUser ? users_.fieldByName(QStringLiteral("Onoma")).asString() : QString();
    // Reached whether or not a user matched. For a current row named ANNA the entry is
    // "ANNA||Είσοδος|2307"; without users it begins with "||".
    state_.diskLog.write(currentName + QStringLiteral("||") + QStringLiteral("Είσοδος") + QStringLiteral("|2307"));
}

// Tests first, then saves to the file, then changes the memory: when a save raises, the remembered
// user, the password and a pending close stay as they were. It moves the current row of users_ but
// not of rights_, so signedInRights answers as before.
ErpSignIn::SignInCheck ErpSignIn::rememberSignIn(const QString& user, const QString& password) {
    if (!users_.isActive() || users_.recordCount() == 0) return SignInCheck::noUsers;
    // The same test as the start-up's: the whole name and the password exactly as stored.
    if (!users_.locate(QStringLiteral("Onoma"), user.left(10)) ||
        users_.fieldByName(QStringLiteral("Onoma")).asString() != user ||
        users_.fieldByName(QStringLiteral("Kvdikos")).asString() != password)
        return SignInCheck::noMatch;
    const QString key = state_.context.userName;
    IniReadWrite(state_.signInFile(), QStringLiteral("Login"), QStringLiteral("username"),
                 scrambleText(user, key, Scramble::encode), SettingMode::save);
    IniReadWrite(state_.signInFile(), QStringLiteral("Login"), QStringLiteral("password"),
                 scrambleText(password, key, Scramble::encode), SettingMode::save);
    state_.settings.rememberedUser = user;
    rememberedPassword_ = password;
    trouble_.setClosePending(false);
    return SignInCheck::remembered;
}

bool ErpSignIn::usersAndRightsOpen() const { return users_.isActive() && rights_.isActive(); }

// The user number is tested before the row is read, because an open rights_ can stand on a record
// while nobody is signed in. The eof test covers an empty table and a search that found nothing.
qint32 ErpSignIn::signedInRights() const {
    if (state_.settings.erpUserNumber < 0 || !rights_.isActive() || rights_.eof()) return 0;
    return rights_.fieldByName(QStringLiteral("Aa")).asInteger();
}

}  // namespace velka::erp
