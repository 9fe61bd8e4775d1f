-- The ERP database the connector writes: every table, column and generator that the data
-- module's datasets, the settings store and the start-up use, with the reference rows the
-- imports need. Names are mixed-case and always written in double quotes.
--
-- Types: text without a size is VARCHAR(1000), memo is a text BLOB. Two deliberate narrowings
-- keep a row within Firebird's 64 KB limit (the database is UTF8, four bytes a character):
-- the custom fields custom1 to custom20 of customers and items are VARCHAR(100), and the
-- accounting account of a customer is VARCHAR(20) like every other accounting account.
--
-- The database needs pages of 16 KB: a key of one VARCHAR(1000) column (the code and reference
-- indexes below) does not fit the index key limit of smaller pages.
--
-- Every dataset appends rows with "Aa" taken from its generator "gen_" + dataset name + "_id"
-- (also fpam and tameiam, second datasets over fpa and tameia). The generators are set past
-- the reference rows at the end of this script.

-- Customers.
CREATE TABLE "pelates" (
  "Aa"               INTEGER NOT NULL,
  "Kvdikos"          VARCHAR(1000),
  "Onoma"            VARCHAR(1000),
  "Epiueto"          VARCHAR(1000),
  "Epvnymia"         VARCHAR(1000),
  "Dieyuynsh"        VARCHAR(1000),
  "Perioxh"          VARCHAR(1000),
  "Tk"               VARCHAR(1000),
  "Tu"               VARCHAR(1000),
  "Thlefvno"         VARCHAR(1000),
  "Kinhto"           VARCHAR(1000),
  "Afm"              VARCHAR(1000),
  "Doy"              INTEGER,
  "Hmeromhnia"       DATE,
  "Eidosp"           SMALLINT,
  "Ypoloipo"         DOUBLE PRECISION,
  "foros"            SMALLINT,
  "taxob"            INTEGER,
  "active"           SMALLINT,
  "no_loyalties"     SMALLINT,
  "modified"         TIMESTAMP,
  "latitude"         DOUBLE PRECISION,
  "longitude"        DOUBLE PRECISION,
  "Fax"              VARCHAR(1000),
  "Email"            VARCHAR(1000),
  "Url"              VARCHAR(1000),
  "custom1"          VARCHAR(100),
  "custom2"          VARCHAR(100),
  "custom3"          VARCHAR(100),
  "custom4"          VARCHAR(100),
  "custom5"          VARCHAR(100),
  "custom6"          VARCHAR(100),
  "custom7"          VARCHAR(100),
  "custom8"          VARCHAR(100),
  "custom9"          VARCHAR(100),
  "custom10"         VARCHAR(100),
  "custom11"         VARCHAR(100),
  "custom12"         VARCHAR(100),
  "custom13"         VARCHAR(100),
  "custom14"         VARCHAR(100),
  "custom15"         VARCHAR(100),
  "custom16"         VARCHAR(100),
  "custom17"         VARCHAR(100),
  "custom18"         VARCHAR(100),
  "custom19"         VARCHAR(100),
  "custom20"         VARCHAR(100),
  "Polh"             INTEGER,
  "Kentriko"         INTEGER,
  "Epaggelma"        INTEGER,
  "Xrhsths"          SMALLINT,
  "Shmeivseis"       BLOB SUB_TYPE TEXT,
  "Ekptvseis"        SMALLINT,
  "accountingnumber" VARCHAR(20),
  "accountingcode"   INTEGER,
  "Orio"             DOUBLE PRECISION,
  "agores"           DOUBLE PRECISION,
  "pvlhseis"         DOUBLE PRECISION,
  "troposplhrvmhs"   INTEGER,
  CONSTRAINT "pk_pelates" PRIMARY KEY ("Aa")
);

-- Tax offices.
CREATE TABLE "doy" (
  "Aa"       INTEGER NOT NULL,
  "kvdikos"  INTEGER,
  "Titlos"   VARCHAR(1000),
  "modified" TIMESTAMP,
  CONSTRAINT "pk_doy" PRIMARY KEY ("Aa")
);

-- Items.
CREATE TABLE "apouhkh" (
  "Aa"             INTEGER NOT NULL,
  "Kvdikos"        VARCHAR(1000),
  "Perigrafh"      VARCHAR(1000),
  "fpaT"           DOUBLE PRECISION,
  "Lianikh"        DOUBLE PRECISION,
  "Timh_s"         DOUBLE PRECISION,
  "Monada"         SMALLINT,
  "Omada"          INTEGER,
  "Hmeromhnia"     DATE,
  "Eggrafh"        DATE,
  "active"         SMALLINT,
  "scale"          SMALLINT,
  "internet"       SMALLINT,
  "modified"       TIMESTAMP,
  "Url"            VARCHAR(1000),
  "Shmeivseis"     BLOB SUB_TYPE TEXT,
  "Fvtografia"     VARCHAR(1000),
  "Kvdikos_s"      VARCHAR(1000),
  "Diauesimothta"  DOUBLE PRECISION,
  "Pvlhseis"       DOUBLE PRECISION,
  "Esoda"          DOUBLE PRECISION,
  "Ejoda"          DOUBLE PRECISION,
  "Y"              DOUBLE PRECISION,
  "P"              DOUBLE PRECISION,
  "B"              DOUBLE PRECISION,
  "Embado"         DOUBLE PRECISION,
  "Ogkos"          DOUBLE PRECISION,
  "Baros"          DOUBLE PRECISION,
  "Xrhsths"        SMALLINT,
  "posostokerdoys" DOUBLE PRECISION,
  "posokerdoys"    DOUBLE PRECISION,
  "minquantity"    DOUBLE PRECISION,
  "measureunit1"   SMALLINT,
  "measureunit2"   SMALLINT,
  "quantity1"      DOUBLE PRECISION,
  "quantity2"      DOUBLE PRECISION,
  "color"          INTEGER,
  "order"          INTEGER,
  "custom1"        VARCHAR(100),
  "custom2"        VARCHAR(100),
  "custom3"        VARCHAR(100),
  "custom4"        VARCHAR(100),
  "custom5"        VARCHAR(100),
  "custom6"        VARCHAR(100),
  "custom7"        VARCHAR(100),
  "custom8"        VARCHAR(100),
  "custom9"        VARCHAR(100),
  "custom10"       VARCHAR(100),
  "custom11"       VARCHAR(100),
  "custom12"       VARCHAR(100),
  "custom13"       VARCHAR(100),
  "custom14"       VARCHAR(100),
  "custom15"       VARCHAR(100),
  "custom16"       VARCHAR(100),
  "custom17"       VARCHAR(100),
  "custom18"       VARCHAR(100),
  "custom19"       VARCHAR(100),
  "custom20"       VARCHAR(100),
  CONSTRAINT "pk_apouhkh" PRIMARY KEY ("Aa")
);

-- Titles of the item custom fields.
CREATE TABLE "apouhkh_pedia" (
  "Aa"       INTEGER NOT NULL,
  "Titlos"   VARCHAR(1000),
  "indexkey" SMALLINT,
  CONSTRAINT "pk_apouhkh_pedia" PRIMARY KEY ("Aa")
);

-- Documents of every kind (sales, orders ...).
CREATE TABLE "pvlhseis" (
  "Aa"                INTEGER NOT NULL,
  "Parastatiko"       INTEGER,
  "Seira"             VARCHAR(1000),
  "Ariumospar"        INTEGER,
  "Hmeromhnia"        TIMESTAMP,
  "Kvdikospelath"     INTEGER,
  "Sxetika"           VARCHAR(1000),
  "Sxolio"            VARCHAR(1000),
  "synolo_"           DOUBLE PRECISION,
  "synolofpa_"        DOUBLE PRECISION,
  "synolonpe_"        DOUBLE PRECISION,
  "synolikopososto"   DOUBLE PRECISION,
  "loipes_"           DOUBLE PRECISION,
  "synoloposothtas_"  DOUBLE PRECISION,
  "ogkos_syn"         DOUBLE PRECISION,
  "embado_syn"        DOUBLE PRECISION,
  "baros_syn"         DOUBLE PRECISION,
  "ajia_syn"          DOUBLE PRECISION,
  "Paradosh"          INTEGER,
  "assignor"          INTEGER,
  "modified"          TIMESTAMP,
  "Plhrvmh"           INTEGER,
  "Vra"               TIME,
  "Vrato"             TIME,
  "Pinakida"          VARCHAR(1000),
  "Tropos"            SMALLINT,
  "Skopos"            SMALLINT,
  "Apostolh"          VARCHAR(1000),
  "Fortvsh"           VARCHAR(1000),
  "Xrhsths"           SMALLINT,
  "Sxetiko"           INTEGER,
  "ypografh"          VARCHAR(1000),
  "scheduleid"        INTEGER,
  "custom"            VARCHAR(1000),
  "custom1"           VARCHAR(1000),
  "custom2"           VARCHAR(1000),
  "deliverday"        DATE,
  "Payment"           DOUBLE PRECISION,
  "Payment2"          DOUBLE PRECISION,
  "voucher"           VARCHAR(1000),
  CONSTRAINT "pk_pvlhseis" PRIMARY KEY ("Aa")
);

-- Document lines.
CREATE TABLE "grammes" (
  "Aa"              INTEGER NOT NULL,
  "Aapar"           INTEGER,
  "Eidos"           INTEGER,
  "KvdikosEidoys"   VARCHAR(1000),
  "PerigrafhEidoys" VARCHAR(1000),
  "Posothta"        DOUBLE PRECISION,
  "Monada"          INTEGER,
  "Timh"            DOUBLE PRECISION,
  "fpa_"            DOUBLE PRECISION,
  "Ekptvsh"         DOUBLE PRECISION,
  "order"           INTEGER,
  "action"          SMALLINT,
  "type"            SMALLINT,
  "related"         INTEGER,
  CONSTRAINT "pk_grammes" PRIMARY KEY ("Aa")
);

-- Document types.
CREATE TABLE "eidhpar" (
  "Aa"                  INTEGER NOT NULL,
  "Parastatiko"         VARCHAR(1000),
  "Seira"               VARCHAR(1000),
  "Ariumos"             INTEGER,
  "Eisagvgh"            INTEGER,
  "Emf_timvn"           INTEGER,
  "Paradosh"            SMALLINT,
  "related_products"    SMALLINT,
  "emptyexpirationtext" VARCHAR(1000),
  "Koino"               INTEGER,
  "parallhlo"           INTEGER,
  "Tameio"              INTEGER,
  "Xrevstiko"           INTEGER,
  "Ektypwsh"            SMALLINT,
  "Kvdikosparastatikou" VARCHAR(1000),
  "recipienttitles"     VARCHAR(1000),
  "Mefpa"               SMALLINT,
  "Antigrafa"           SMALLINT,
  "doccopytitles"       VARCHAR(1000),
  "Ektypvths"           VARCHAR(1000),
  "Arxeio"              VARCHAR(1000),
  "troposplhrvmhs"      INTEGER,
  "shmansh"             SMALLINT,
  "tax_id"              SMALLINT,
  "foros"               SMALLINT,
  "seiriakoi"           SMALLINT,
  "lhjeis"              SMALLINT,
  "specialfieldstitles" VARCHAR(1000),
  "accountingcode"      VARCHAR(1000),
  "accountingnumber"    VARCHAR(1000),
  "sygkentrvtikes"      SMALLINT,
  "timokatalogos"       VARCHAR(1000),
  "customsql"           BLOB SUB_TYPE BINARY,
  "order"               INTEGER,
  "einvoicing"          SMALLINT,
  CONSTRAINT "pk_eidhpar" PRIMARY KEY ("Aa")
);

-- VAT rates; "Meivmeno" names the row of the rate's secondary rate.
CREATE TABLE "fpa" (
  "Aa"                  INTEGER NOT NULL,
  "Fpa"                 DOUBLE PRECISION,
  "Meivmeno"            INTEGER,
  "tameio"              INTEGER,
  "kvdikosekrovn"       INTEGER,
  "kvdikoseisrovn"      INTEGER,
  "accountingnumberin"  VARCHAR(20),
  "accountingnumberout" VARCHAR(20),
  "modified"            TIMESTAMP,
  "tax_id"              SMALLINT,
  CONSTRAINT "pk_fpa" PRIMARY KEY ("Aa")
);

-- Units of measure; lines in units numbered 1000 and above are totalled apart.
CREATE TABLE "monades" (
  "Aa"       INTEGER NOT NULL,
  "Monades"  VARCHAR(1000),
  "quantity" DOUBLE PRECISION,
  "modified" TIMESTAMP,
  CONSTRAINT "pk_monades" PRIMARY KEY ("Aa")
);

-- Item groups (sub-categories). The group dataset's statement names its colour "color".
CREATE TABLE "omades" (
  "Aa"               INTEGER NOT NULL,
  "Kathgoria"        INTEGER,
  "Omada"            VARCHAR(1000),
  "order"            INTEGER,
  "accountingcode"   VARCHAR(20),
  "accountingnumber" VARCHAR(20),
  "modified"         TIMESTAMP,
  "color"            INTEGER,
  "scalecat"         INTEGER,
  "buttonwidth"      INTEGER,
  "per_item"         SMALLINT,
  CONSTRAINT "pk_omades" PRIMARY KEY ("Aa")
);

-- Item categories.
CREATE TABLE "kathgories" (
  "Aa"        INTEGER NOT NULL,
  "Kathgoria" VARCHAR(1000),
  "modified"  TIMESTAMP,
  "order"     INTEGER,
  "Color"     INTEGER,
  CONSTRAINT "pk_kathgories" PRIMARY KEY ("Aa")
);

-- Relation kinds of customers.
CREATE TABLE "sxeseis" (
  "Aa"               INTEGER NOT NULL,
  "Perigrafh"        VARCHAR(1000),
  "accountingcode"   SMALLINT,
  "accountingnumber" VARCHAR(1000),
  "modified"         TIMESTAMP,
  "readonly"         SMALLINT,
  CONSTRAINT "pk_sxeseis" PRIMARY KEY ("Aa")
);

-- Cities and countries.
CREATE TABLE "poleis" (
  "Aa"       INTEGER NOT NULL,
  "Onomasia" VARCHAR(1000),
  "modified" TIMESTAMP,
  CONSTRAINT "pk_poleis" PRIMARY KEY ("Aa")
);

-- Professions.
CREATE TABLE "epaggelmata" (
  "Aa"          INTEGER NOT NULL,
  "Epaggelmata" VARCHAR(1000),
  "modified"    TIMESTAMP,
  CONSTRAINT "pk_epaggelmata" PRIMARY KEY ("Aa")
);

-- Payment terms.
CREATE TABLE "diakanonismos" (
  "Aa"                  INTEGER NOT NULL,
  "Perigrafh"           VARCHAR(1000),
  "other_payment_title" VARCHAR(1000),
  "Ejoflhuh"            INTEGER,
  "order"               SMALLINT,
  "accountingcode"      VARCHAR(1000),
  "accountingnumber"    VARCHAR(1000),
  CONSTRAINT "pk_diakanonismos" PRIMARY KEY ("Aa")
);

-- Shipping methods.
CREATE TABLE "tropos" (
  "Aa"          INTEGER NOT NULL,
  "Titlos"      VARCHAR(1000),
  "courier"     VARCHAR(1000),
  "senderid"    VARCHAR(1000),
  "courieruser" VARCHAR(1000),
  "courierpass" VARCHAR(1000),
  "cpuser"      VARCHAR(1000),
  "cppass"      VARCHAR(1000),
  CONSTRAINT "pk_tropos" PRIMARY KEY ("Aa")
);

-- Shipping purposes.
CREATE TABLE "skopos" (
  "Aa"     INTEGER NOT NULL,
  "Titlos" VARCHAR(1000),
  CONSTRAINT "pk_skopos" PRIMARY KEY ("Aa")
);

-- Cash registers.
CREATE TABLE "tameia" (
  "Aa"      INTEGER NOT NULL,
  "Tameio"  VARCHAR(1000),
  "sxetiko" INTEGER,
  "ekdosh"  SMALLINT,
  "order"   SMALLINT,
  CONSTRAINT "pk_tameia" PRIMARY KEY ("Aa")
);

-- ERP users and their rights records, opened at start-up for the sign-in check.
CREATE TABLE "xrhstes" (
  "Aa"         INTEGER NOT NULL,
  "Onoma"      VARCHAR(1000),
  "Kvdikos"    VARCHAR(1000),
  "Dikaivmata" INTEGER,
  "Pelaths"    INTEGER,
  "Email"      VARCHAR(1000),
  CONSTRAINT "pk_xrhstes" PRIMARY KEY ("Aa")
);

CREATE TABLE "dikaivmata" (
  "Aa"     INTEGER NOT NULL,
  "Titlos" VARCHAR(1000),
  CONSTRAINT "pk_dikaivmata" PRIMARY KEY ("Aa")
);

-- Rows of the settings store. The store needs only the five columns after "Aa" and never
-- names "Aa" (it finds a changed row again by its values); the trigger numbers the rows it
-- inserts for the ERP's own screens.
CREATE TABLE "settings" (
  "Aa"      INTEGER NOT NULL,
  "pc"      VARCHAR(1000) NOT NULL,
  "initext" BLOB SUB_TYPE TEXT,
  "root"    VARCHAR(1000),
  "key"     VARCHAR(1000),
  "user"    INTEGER,
  CONSTRAINT "pk_settings" PRIMARY KEY ("Aa")
);

-- What the imports search by: codes of customers and items, the reference of a document, the
-- lines of a document. Not unique: the imports take the first row when codes repeat.
-- A document is found by type and reference; only the reference is indexed. The type has a
-- handful of values, and an index on it would have the server walk every document of the
-- type on each search, so the search would slow down as the documents grow.
CREATE INDEX "ix_pelates_kvdikos" ON "pelates" ("Kvdikos");
CREATE INDEX "ix_apouhkh_kvdikos" ON "apouhkh" ("Kvdikos");
CREATE INDEX "ix_pvlhseis_sxetika" ON "pvlhseis" ("Sxetika");
CREATE INDEX "ix_grammes_aapar" ON "grammes" ("Aapar");

CREATE GENERATOR "gen_pelates_id";
CREATE GENERATOR "gen_doy_id";
CREATE GENERATOR "gen_apouhkh_id";
CREATE GENERATOR "gen_apouhkh_pedia_id";
CREATE GENERATOR "gen_pvlhseis_id";
CREATE GENERATOR "gen_grammes_id";
CREATE GENERATOR "gen_eidhpar_id";
CREATE GENERATOR "gen_fpa_id";
CREATE GENERATOR "gen_fpam_id";
CREATE GENERATOR "gen_monades_id";
CREATE GENERATOR "gen_omades_id";
CREATE GENERATOR "gen_kathgories_id";
CREATE GENERATOR "gen_sxeseis_id";
CREATE GENERATOR "gen_poleis_id";
CREATE GENERATOR "gen_epaggelmata_id";
CREATE GENERATOR "gen_diakanonismos_id";
CREATE GENERATOR "gen_tropos_id";
CREATE GENERATOR "gen_skopos_id";
CREATE GENERATOR "gen_tameia_id";
CREATE GENERATOR "gen_tameiam_id";
CREATE GENERATOR "gen_xrhstes_id";
CREATE GENERATOR "gen_dikaivmata_id";
CREATE GENERATOR "gen_settings_id";

SET TERM ^ ;
CREATE TRIGGER "settings_bi" FOR "settings"
ACTIVE BEFORE INSERT POSITION 0
AS
BEGIN
  IF (NEW."Aa" IS NULL) THEN
    NEW."Aa" = GEN_ID("gen_settings_id", 1);
END^
SET TERM ; ^

-- Reference rows. Document type 40 is the default type of imported orders.
INSERT INTO "tameia" ("Aa", "Tameio", "sxetiko", "ekdosh", "order") VALUES (1, 'ΚΕΝΤΡΙΚΟ ΤΑΜΕΙΟ', NULL, 1, 1);
INSERT INTO "tameia" ("Aa", "Tameio", "sxetiko", "ekdosh", "order") VALUES (2, 'ΤΑΜΕΙΟ ΚΑΤΑΣΤΗΜΑΤΟΣ', 1, 1, 2);

INSERT INTO "diakanonismos" ("Aa", "Perigrafh", "Ejoflhuh", "order") VALUES (1, 'ΜΕΤΡΗΤΑ', 1, 1);
INSERT INTO "diakanonismos" ("Aa", "Perigrafh", "Ejoflhuh", "order") VALUES (2, 'ΚΑΡΤΑ', 1, 2);
INSERT INTO "diakanonismos" ("Aa", "Perigrafh", "Ejoflhuh", "order") VALUES (3, 'ΕΠΙ ΠΙΣΤΩΣΕΙ', 0, 3);

INSERT INTO "eidhpar" ("Aa", "Parastatiko", "Seira", "Ariumos", "Eisagvgh", "Emf_timvn", "Paradosh",
  "related_products", "Tameio", "Xrevstiko", "Mefpa", "troposplhrvmhs", "order")
  VALUES (40, 'ΑΠΟΔΕΙΞΗ ΛΙΑΝΙΚΗΣ ΠΩΛΗΣΗΣ', 'A', 1, 0, 1, 0, 0, 1, 1, 0, 1, 1);
INSERT INTO "eidhpar" ("Aa", "Parastatiko", "Seira", "Ariumos", "Eisagvgh", "Emf_timvn", "Paradosh",
  "related_products", "Tameio", "Xrevstiko", "Mefpa", "troposplhrvmhs", "order")
  VALUES (41, 'ΤΙΜΟΛΟΓΙΟ ΠΩΛΗΣΗΣ', 'T', 1, 0, 1, 1, 0, 1, 1, 0, 3, 2);

-- Rates 24, 13 and 6 with their secondary rates 17, 9 and 4; the zero rate is its own
-- secondary rate, as is each secondary rate.
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (1, 24, 5, 1);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (2, 13, 6, 2);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (3, 6, 7, 3);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (4, 0, 4, 7);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (5, 17, 5, 4);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (6, 9, 6, 5);
INSERT INTO "fpa" ("Aa", "Fpa", "Meivmeno", "tax_id") VALUES (7, 4, 7, 6);

-- Unit 1 for products, unit 1000 for ingredients and included prefixes.
INSERT INTO "monades" ("Aa", "Monades", "quantity") VALUES (1, 'ΤΕΜΑΧΙΟ', 1);
INSERT INTO "monades" ("Aa", "Monades", "quantity") VALUES (2, 'ΚΙΛΟ', 1);
INSERT INTO "monades" ("Aa", "Monades", "quantity") VALUES (1000, 'ΥΛΙΚΟ', 1);

INSERT INTO "sxeseis" ("Aa", "Perigrafh", "readonly") VALUES (1, 'ΠΕΛΑΤΗΣ', 0);
INSERT INTO "sxeseis" ("Aa", "Perigrafh", "readonly") VALUES (2, 'ΠΡΟΜΗΘΕΥΤΗΣ', 0);
INSERT INTO "sxeseis" ("Aa", "Perigrafh", "readonly") VALUES (5, 'ΠΕΛΑΤΗΣ ΛΙΑΝΙΚΗΣ', 0);

-- Categories and group 99, the default group of included prefixes.
INSERT INTO "kathgories" ("Aa", "Kathgoria", "order") VALUES (1, 'ΦΑΓΗΤΟ', 1);
INSERT INTO "kathgories" ("Aa", "Kathgoria", "order") VALUES (2, 'ΠΟΤΑ', 2);
INSERT INTO "kathgories" ("Aa", "Kathgoria", "order") VALUES (3, 'ΥΛΙΚΑ', 3);
INSERT INTO "omades" ("Aa", "Kathgoria", "Omada", "order", "per_item") VALUES (99, 3, 'ΠΡΟΣΘΕΤΑ', 99, 0);

INSERT INTO "tropos" ("Aa", "Titlos") VALUES (1, 'ΙΔΙΑ ΜΕΣΑ');
INSERT INTO "tropos" ("Aa", "Titlos") VALUES (2, 'ΚΟΥΡΙΕΡ');
INSERT INTO "skopos" ("Aa", "Titlos") VALUES (1, 'ΠΩΛΗΣΗ');

INSERT INTO "poleis" ("Aa", "Onomasia") VALUES (1, 'ΑΘΗΝΑ');
INSERT INTO "poleis" ("Aa", "Onomasia") VALUES (2, 'ΘΕΣΣΑΛΟΝΙΚΗ');
INSERT INTO "epaggelmata" ("Aa", "Epaggelmata") VALUES (1, 'ΙΔΙΩΤΗΣ');

INSERT INTO "dikaivmata" ("Aa", "Titlos") VALUES (1, 'ΔΙΑΧΕΙΡΙΣΤΗΣ');

-- New rows are numbered after the reference rows.
SET GENERATOR "gen_eidhpar_id" TO 41;
SET GENERATOR "gen_fpa_id" TO 7;
SET GENERATOR "gen_fpam_id" TO 7;
SET GENERATOR "gen_monades_id" TO 1000;
SET GENERATOR "gen_sxeseis_id" TO 5;
SET GENERATOR "gen_kathgories_id" TO 3;
SET GENERATOR "gen_omades_id" TO 99;
SET GENERATOR "gen_tameia_id" TO 2;
SET GENERATOR "gen_tameiam_id" TO 2;
SET GENERATOR "gen_diakanonismos_id" TO 3;
SET GENERATOR "gen_tropos_id" TO 2;
SET GENERATOR "gen_skopos_id" TO 1;
SET GENERATOR "gen_poleis_id" TO 2;
SET GENERATOR "gen_epaggelmata_id" TO 1;
SET GENERATOR "gen_dikaivmata_id" TO 1;
