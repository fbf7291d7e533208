-- Global database (Global.MDB), structure version 5.
-- Shared by every company of the data folder: users and rights, the notes board, post codes,
-- user report definitions and the station-wide configuration.
--
-- Conventions (see docs/database.md): ID INTEGER PRIMARY KEY AUTOINCREMENT in every table,
-- yes/no columns SMALLINT 0/1 (NULL reads false), dates as ISO-8601 text in TIMESTAMP columns,
-- text widths are those the editors enforce. No collation is named here: the program registers
-- its Czech collation on its own connections and names it in its queries.

-- Structure version of this database: one row.
CREATE TABLE Verze (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    VerID INTEGER
);

-- Users: name, profile, salted password hash and rights. With no rows nobody logs in.
CREATE TABLE Login (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    UzivID INTEGER,
    Jmeno VARCHAR(50),
    Konfigurace VARCHAR(10),
    Pwd VARCHAR(255),
    Administrator_AR SMALLINT,
    Nabidky_AR INTEGER,
    Adresar_AR INTEGER,
    Cenik_AR INTEGER,
    Poznamky_AR INTEGER,
    SeznamAgend_AR INTEGER,
    Import_AR INTEGER,
    HromadnePreceneni_AR SMALLINT,
    HromadneNastaveni_AR SMALLINT,
    UdajeFirma_AR SMALLINT,
    GlobalniNastaveni_AR SMALLINT,
    UzivatelskeNastaveni_AR SMALLINT,
    VytvoreniZalohy_AR SMALLINT,
    ObnoveniZalohy_AR SMALLINT,
    NakupniCeny_AR SMALLINT,
    Zamky_AR SMALLINT,
    VsechnyNabidky_AR SMALLINT,
    PrefiltrNabidkyVytvorID_AR VARCHAR(255),
    Telefon VARCHAR(50),
    Email VARCHAR(50),
    UseStartDBName SMALLINT,
    StartDBName VARCHAR(10),
    PrenosNaJinyPCExport_AR SMALLINT,
    PrenosNaJinyPCImport_AR SMALLINT
);
CREATE UNIQUE INDEX Login_UzivID ON Login (UzivID);

-- Notes board: users' notes, private or shared, for one company or all.
CREATE TABLE Poznamky (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nazev VARCHAR(50),
    Detail TEXT,
    Firma VARCHAR(50),
    ZobrazOst SMALLINT,
    VytvorID INTEGER,
    Vyrizeno SMALLINT
);

-- Station-wide configuration: one row holding the next backup number.
CREATE TABLE KonfigTab (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDZalohy INTEGER
);

-- Global user store: window positions and sizes per user configuration.
CREATE TABLE Uzivatelske (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDHodnoty INTEGER,
    Popis VARCHAR(100),
    Hodnota VARCHAR(255),
    Konfigurace VARCHAR(10)
);
CREATE INDEX Uzivatelske_Konfigurace ON Uzivatelske (Konfigurace, IDHodnoty);

-- Post codes (stored without spaces) and towns.
CREATE TABLE Mista (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    PSC VARCHAR(10),
    Misto VARCHAR(50)
);
CREATE INDEX Mista_PSC ON Mista (PSC);
CREATE INDEX Mista_Misto ON Mista (Misto);

-- User report forms per report module (the built-in forms are not listed here).
CREATE TABLE Sestavy (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nazev VARCHAR(50),
    Soubor VARCHAR(255),
    Popis VARCHAR(255),
    IDModulu INTEGER,
    TypSest INTEGER
);
CREATE INDEX Sestavy_IDModulu ON Sestavy (IDModulu, TypSest);

-- A fresh global database: current structure version, backup numbering from 1, no users.
INSERT INTO Verze (VerID) VALUES (5);
INSERT INTO KonfigTab (IDZalohy) VALUES (1);
