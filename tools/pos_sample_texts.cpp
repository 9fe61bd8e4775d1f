/*
 * Holds the fixed word lists from which the sample rows are made. Each function returns a
 * reference to a static list that is built on the first call and lives until the program ends, so
 * callers may keep the reference and must not modify the list. Some lists are picked from at
 * random, others are read in order with a number added after the last entry. Size and order
 * therefore shape the generated data: inserting, removing or moving an entry can change the rows
 * for an unchanged seed.
 */
#include "tools/pos_sample_texts.h"

namespace velka::tools::samples {

using namespace Qt::Literals::StringLiterals;

// Each entry is a single word without blanks. customerName relies on this when it doubles the
// first blank of a full name, which has to be the one after the surname. Apostrophes, Latin
// letters, all capitals and a small initial also occur.
const QStringList& surnames() {
    static const QStringList list = {
        u"Παπαδόπουλος"_s,  u"Παπαδοπούλου"_s, u"Γεωργίου"_s, u"Οικονόμου"_s,    u"Νικολάου"_s,   u"Καραγιάννης"_s,
        u"Βλάχος"_s,        u"Αντωνίου"_s,     u"Μαυρίδης"_s, u"Ζαχαρίου"_s,     u"Δημητρίου"_s,  u"Κωνσταντίνου"_s,
        u"Ιωάννου"_s,       u"Χατζής"_s,       u"Πετρίδης"_s, u"Αϊβαλιώτης"_s,   u"Ραφαηλίδης"_s, u"Λαζαρίδου"_s,
        u"Σταματόπουλος"_s, u"Ξενάκης"_s,      u"Ψαράς"_s,    u"Φωτίου"_s,       u"Ευαγγέλου"_s,  u"Κοντός"_s,
        u"Τσακίρης"_s,      u"Μπαλτάς"_s,      u"Ντ'Αμίκο"_s, u"ΠΑΠΑΝΙΚΟΛΑΟΥ"_s, u"κυριακίδης"_s, u"Ηλιόπουλος"_s,
        u"Ωραιόπουλος"_s,   u"Γκίκας"_s,       u"O'Brien"_s,
    };
    return list;
}

// Used twice per customer, in separate draws: inside NAME and alone in FIRSTNAME, so the two
// columns need not agree.
const QStringList& firstNames() {
    static const QStringList list = {
        u"Γιώργος"_s,    u"Νίκος"_s,   u"Μαρία"_s,   u"Ελένη"_s, u"Κώστας"_s,    u"Δημήτρης"_s,
        u"Αικατερίνη"_s, u"Ιωάννης"_s, u"Χρήστος"_s, u"Σοφία"_s, u"Ευάγγελος"_s, u"Παναγιώτης"_s,
        u"Αθηνά"_s,      u"Βασίλης"_s, u"Ζωή"_s,     u"Ραΐσα"_s, u"Αλέξης"_s,    u"Φώτης"_s,
        u"Ηλίας"_s,      u"Ουρανία"_s, u"Όλγα"_s,    u"Άρης"_s,  u"ΣΤΑΥΡΟΣ"_s,   u"θεόδωρος"_s,
    };
    return list;
}

// Entries vary in number of words, abbreviations, case and apostrophes, and one begins with
// digits, so a house number cannot be told from a street by its first character.
const QStringList& streets() {
    static const QStringList list = {
        u"Ερμού"_s,
        u"Πατησίων"_s,
        u"Λεωφ. Συγγρού"_s,
        u"Αγίου Κωνσταντίνου"_s,
        u"Εθνικής Αντιστάσεως"_s,
        u"Ανδρέα Παπανδρέου"_s,
        u"Βασιλίσσης Σοφίας"_s,
        u"Ευριπίδου"_s,
        u"Αριστοτέλους"_s,
        u"Κ. Παλαιολόγου"_s,
        u"Οδυσσέως"_s,
        u"Μιαούλη"_s,
        u"Σωκράτους"_s,
        u"Τσιμισκή"_s,
        u"Γ' Σεπτεμβρίου"_s,
        u"28ης Οκτωβρίου"_s,
        u"Πλ. Αγίου Γεωργίου"_s,
        u"Ηρώδου Αττικού"_s,
        u"ΑΚΑΔΗΜΙΑΣ"_s,
        u"λεωφ. κηφισίας"_s,
        u"Ψαρρών"_s,
    };
    return list;
}

// House numbers are text: besides plain numbers there are letter suffixes, a range, an
// abbreviation and an empty string.
const QStringList& streetNumbers() {
    static const QStringList list = {
        u"5"_s, u"12"_s, u"12Α"_s, u"3-5"_s, u"104"_s, u"1"_s, u"27Β"_s, u""_s, u"χ.α."_s, u"48"_s,
    };
    return list;
}

// Mixes ordinals with words, and includes an empty string, which is a different value from NULL in
// Firebird.
const QStringList& floors() {
    static const QStringList list = {
        u"1ος"_s, u"2ος"_s, u"3ος"_s, u"Ισόγειο"_s, u"ημιώροφος"_s, u"ρετιρέ"_s, u"4ος"_s, u""_s,
    };
    return list;
}

// One entry has two blanks on either side, and others carry apostrophes or Greek quotation marks,
// so a reader that trims or quotes text meets both cases.
const QStringList& bells() {
    static const QStringList list = {
        u"Παπαδόπουλος"_s,      u"ΓΕΩΡΓΙΟΥ"_s,       u"Τ' Αλωνάκι"_s,           u"Καφέ Μ' αρέσει"_s,
        u"Οικογένεια Βλάχου"_s, u"Φαρμακείο Ζωής"_s, u"Ο Κώστας τ' Αργυρού"_s,  u"Ξενάκης"_s,
        u"γραφείο 3"_s,         u"  Ιωάννου  "_s,    u"Ψητοπωλείο «Ο Μάκης»"_s,
    };
    return list;
}

// Several entries name the same office in different spellings: with and without accents, in
// capitals, with outer blanks or with a doubled inner blank. The last two are empty and blanks
// alone, so trimming makes them equal.
const QStringList& taxOffices() {
    static const QStringList list = {
        u"Α' Αθηνών"_s,       u"Α' ΑΘΗΝΩΝ"_s,  u"α' αθηνων"_s,  u"Ψυχικού"_s,
        u"ΨΥΧΙΚΟΥ"_s,         u"ψυχικου"_s,    u"Καλλιθέας"_s,  u"ΚΑΛΛΙΘΕΑΣ"_s,
        u" Αμαρουσίου "_s,    u"Αμαρουσίου"_s, u"Ν. Ιωνίας"_s,  u"Ν.  Ιωνίας"_s,
        u"Δ' Θεσσαλονίκης"_s, u"ΦΑΕ Αθηνών"_s, u"Χαλανδρίου"_s, u"Αγ. Δημητρίου"_s,
        u"Πειραιώς"_s,        u"ΠΕΙΡΑΙΑ"_s,    u""_s,           u"   "_s,
    };
    return list;
}

// Read in order by region ID, so the number of regions decides which forms appear. The default of
// 12 stops before the entry in capitals and the one with outer blanks, which are numbers 13 and
// 14.
const QStringList& regionNames() {
    static const QStringList list = {
        u"Κολωνάκι"_s,    u"Παγκράτι"_s,  u"Κυψέλη"_s,      u"Νέα Σμύρνη"_s, u"Άγιος Δημήτριος"_s,
        u"Ζωγράφου"_s,    u"Χαλάνδρι"_s,  u"Αμπελόκηποι"_s, u"Γκύζη"_s,      u"Πετράλωνα"_s,
        u"Άνω Πατήσια"_s, u"Ν. Ψυχικό"_s, u"ΚΑΙΣΑΡΙΑΝΗ"_s,  u" Βύρωνας "_s,  u"Αγ. Παρασκευή"_s,
    };
    return list;
}

// Every entry has text; a missing customer comment can come only from a NULL, not from this list.
const QStringList& customerComments() {
    static const QStringList list = {
        u"Κουδούνι δεξιά"_s,    u"Σκύλος στην αυλή!"_s, u"Τ' απόγευμα μόνο"_s,
        u"Να χτυπάτε δυνατά"_s, u"Πληρώνει με κάρτα"_s, u"Δεν έχει ασανσέρ"_s,
    };
    return list;
}

// Serves both orders and order details. One entry is empty and one has outer blanks.
const QStringList& orderComments() {
    static const QStringList list = {
        u"Χωρίς κρεμμύδι"_s,   u"Τ' αφήνετε στην πόρτα"_s,        u"  Γρήγορα παρακαλώ  "_s,
        u"ρέστα από 50€"_s,    u"Κουδούνι: «Γεωργίου»"_s,         u"Να είναι καλοψημένο"_s,
        u"Πληρωμή με κάρτα"_s, u"Μην χτυπήσετε, μωρό κοιμάται"_s, u""_s,
    };
    return list;
}

// Thirty names, read in order, so the default of 60 products uses each twice: product 31 is the
// first name followed by " 2". The twelfth name ends in a blank, so product 42 gets two blanks
// before its number.
const QStringList& productNames() {
    static const QStringList list = {
        u"Σουβλάκι χοιρινό"_s,
        u"Σουβλάκι κοτόπουλο"_s,
        u"Γύρος πίτα"_s,
        u"Χωριάτικη σαλάτα"_s,
        u"Μπιφτέκι"_s,
        u"Πατάτες τηγανητές"_s,
        u"Τζατζίκι"_s,
        u"Κεφτεδάκια"_s,
        u"Μουσακάς"_s,
        u"Παστίτσιο"_s,
        u"Φέτα ψητή"_s,
        u" Σπανακόπιτα "_s,
        u"Τυρόπιτα"_s,
        u"Coca-Cola 330ml"_s,
        u"Μπύρα Άλφα"_s,
        u"Κρασί λευκό χύμα"_s,
        u"Νερό 1L"_s,
        u"Μπακλαβάς"_s,
        u"Γαλακτομπούρεκο"_s,
        u"Καφές φρέντο"_s,
        u"Πίτσα μαργαρίτα"_s,
        u"Καλαμαράκια"_s,
        u"Χταπόδι ξυδάτο"_s,
        u"Σαλάτα του σεφ"_s,
        u"Ντάκος"_s,
        u"Μελιτζανοσαλάτα"_s,
        u"Παϊδάκια"_s,
        u"Πιτόγυρο 'Σπέσιαλ'"_s,
        u"Ο γύρος τ' αρχηγού"_s,
        u"ΚΟΤΟΜΠΟΥΚΙΕΣ"_s,
    };
    return list;
}

// The first three entries differ only in case and accents, and so do the fourth and fifth.
// Standing at the front, they appear even with few categories. The entry made of blanks is number
// 16 and needs at least that many.
const QStringList& categoryNames() {
    static const QStringList list = {
        u"Σαλάτες"_s,           u"ΣΑΛΑΤΕΣ"_s, u"Σαλατες"_s,    u"Ορεκτικά"_s, u"ορεκτικα"_s, u"Τυλιχτά"_s, u"Μερίδες"_s,
        u"Ψητά της ώρας"_s,     u"Μπύρες"_s,  u"Αναψυκτικά"_s, u"Κρασιά"_s,   u"Γλυκά"_s,    u"Πίτσες"_s,  u"Καφέδες"_s,
        u"Ποτά 'Happy hour'"_s, u"   "_s,     u"Κρεατικά"_s,
    };
    return list;
}

// Twenty-two names, so ingredient 23 is the first one again with " 2" added. One name also occurs
// among the products, so a name alone does not tell the two tables apart.
const QStringList& ingredientNames() {
    static const QStringList list = {
        u"Ντομάτα"_s,        u"Κρεμμύδι"_s,          u"Τζατζίκι"_s,  u"Πατάτες"_s,
        u"Τυρί φέτα"_s,      u"Μουστάρδα"_s,         u"Κέτσαπ"_s,    u"Μαγιονέζα"_s,
        u"Πιπεριές"_s,       u"Μπέικον"_s,           u"Μανιτάρια"_s, u"Ελιές"_s,
        u"Σως γιαουρτιού"_s, u"Σάλτσα BBQ"_s,        u"Ρίγανη"_s,    u"Αυγό"_s,
        u"Πάπρικα"_s,        u"Μαρούλι"_s,           u"Λάχανο"_s,    u"Τυρί γκούντα"_s,
        u"Ξηροί καρποί"_s,   u"Σως 'του μάγειρα'"_s,
    };
    return list;
}

// Read in order: the default of 8 prefixes leaves out the last two, which are the ones with an
// apostrophe and in capitals.
const QStringList& prefixNames() {
    static const QStringList list = {
        u"Χωρίς"_s, u"Έξτρα"_s,      u"Λίγο"_s,      u"Πολύ"_s,         u"Με"_s,
        u"Σκέτο"_s, u"Καλοψημένο"_s, u"Μισό-μισό"_s, u"Τ' αγαπημένα"_s, u"ΣΤΟ ΠΛΑΪ"_s,
    };
    return list;
}

// writeIncluded compares the drawn text with the first entry to set a price of 0. If its spelling
// or accent changes here, the comparison there must change too, or those rows take the
// ingredient's normal price.
const QStringList& includedDetails() {
    static const QStringList list = {
        u"χωρίς"_s, u"έξτρα"_s, u"Λίγο"_s, u"ΠΟΛΥ"_s, u"με"_s, u""_s, u" σκέτο "_s, u"στο πλάι"_s,
    };
    return list;
}

// No entry is longer than ten characters, so a text column of that length takes any of them uncut.
// Keep this in mind when adding longer words.
const QStringList& words() {
    static const QStringList list = {
        u"Ταμείο"_s,  u"Κουζίνα"_s,   u"Μπαρ"_s,   u"Σερβιτόρος"_s, u"Παράδοση"_s, u"Τραπέζι"_s, u"Σάλα"_s,
        u"Βεράντα"_s, u"Κατάστημα"_s, u"Πρωινό"_s, u"Βραδινό"_s,    u"Δ'"_s,       u"ok"_s,
    };
    return list;
}

}  // namespace velka::tools::samples
