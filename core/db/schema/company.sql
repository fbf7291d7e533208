-- Company database (<NAME>.MDB), structure version 10.
-- Everything that belongs to one company: settings, number series, offers, price list,
-- address book, import definitions, print filters and the action history.
--
-- Conventions (see docs/database.md): ID INTEGER PRIMARY KEY AUTOINCREMENT in every table,
-- yes/no columns SMALLINT 0/1 (NULL reads false), amounts and percentages DOUBLE PRECISION,
-- dates as ISO-8601 text in TIMESTAMP columns, RepID a braced GUID in VARCHAR(38).
-- No rows are seeded besides the version: a new company gets its "NB" number series and its
-- name when it is first opened, and the first sheet "List 1" when a company without sheets opens.

-- Structure version of this database: one row.
CREATE TABLE Verze (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    VerID INTEGER
);

-- ---------------------------------------------------------------------------------------------
-- Settings stores and number series

-- Company settings: firm data, VAT rates, rounding, currency, picture folder, history level.
CREATE TABLE Nastaveni (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDHodnoty INTEGER,
    Popis VARCHAR(100),
    Hodnota VARCHAR(255)
);
CREATE INDEX Nastaveni_IDHodnoty ON Nastaveni (IDHodnoty);

-- Company logo (key 1) as picture data.
CREATE TABLE ImgData (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDHodnoty INTEGER,
    Popis VARCHAR(100),
    Hodnota BLOB
);

-- Document number series (offers use module "NB").
CREATE TABLE CisRady (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    PrefixOzn VARCHAR(5),
    Cislo INTEGER,
    PocetMist INTEGER,
    ModulOzn VARCHAR(10)
);
CREATE INDEX CisRady_ModulOzn ON CisRady (ModulOzn);

-- Company user store: per-user settings of this company.
CREATE TABLE Uzivatelske (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDHodnoty INTEGER,
    Popis VARCHAR(100),
    Hodnota VARCHAR(255),
    Konfigurace VARCHAR(10)
);
CREATE INDEX Uzivatelske_Konfigurace ON Uzivatelske (Konfigurace, IDHodnoty);

-- Per-user long values: grid layouts, remembered rows, the current price-list print filter.
CREATE TABLE UzivMemo (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDHodnoty INTEGER,
    Popis VARCHAR(100),
    Hodnota TEXT,
    Konfigurace VARCHAR(10)
);
CREATE INDEX UzivMemo_Konfigurace ON UzivMemo (Konfigurace, IDHodnoty);

-- ---------------------------------------------------------------------------------------------
-- Action history, import definitions, print filters

-- Action history: who saved which offer when, optionally with a copy of the offer.
CREATE TABLE Akce (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    ObjectType INTEGER,
    ObjectID INTEGER,
    ActionType INTEGER,
    UserID INTEGER,
    UserName VARCHAR(50),
    ActionDate TIMESTAMP,
    Description VARCHAR(255),
    ActionData1 TEXT,
    ActionData2 TEXT
);
CREATE INDEX Akce_ObjectTypeAndID ON Akce (ObjectType, ObjectID);

-- Stored import definitions: kind, name, description and Key=Value settings.
CREATE TABLE Import (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    TypOperace INTEGER,
    Nazev VARCHAR(50),
    Popis TEXT,
    Nastaveni TEXT
);

-- Named settings of the price-list print and export.
CREATE TABLE Filtry (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDModulu INTEGER,
    Nazev VARCHAR(50),
    Konfigurace VARCHAR(10),
    Hodnota TEXT
);
CREATE INDEX Filtry_IDModulu ON Filtry (IDModulu);

-- ---------------------------------------------------------------------------------------------
-- Offers

-- Offer headers: number, customer copy, dates, state, VAT rates, texts and stored totals.
CREATE TABLE Nabidky (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Doklad VARCHAR(10),
    Popis VARCHAR(50),
    ZpPlatby VARCHAR(20),
    Doprava VARCHAR(20),
    DatVystaveni TIMESTAMP,
    DatVyrizeni TIMESTAMP,
    DatPlatnosti TIMESTAMP,
    AdrCislo INTEGER,
    AdrNazev VARCHAR(50),
    AdrUlice VARCHAR(30),
    AdrPsc VARCHAR(10),
    AdrMisto VARCHAR(40),
    AdrICO VARCHAR(10),
    AdrDIC VARCHAR(20),
    AdrKontakt VARCHAR(85),
    Nadpis VARCHAR(50),
    TextPred TEXT,
    TextZa TEXT,
    Poznamka TEXT,
    IDStav INTEGER,
    SazDPHZakl DOUBLE PRECISION,
    SazDPHSniz DOUBLE PRECISION,
    NabZaok INTEGER,
    Celkem DOUBLE PRECISION,
    CelkemBDPH DOUBLE PRECISION,
    Zisk DOUBLE PRECISION,
    CelkemNC DOUBLE PRECISION,
    CenHladAdr SMALLINT,
    CenHladina VARCHAR(10),
    VytvorID INTEGER,
    UpravID INTEGER,
    Vytvoril VARCHAR(50),
    Zamek SMALLINT
);
CREATE INDEX Nabidky_Doklad ON Nabidky (Doklad);
-- The offer list sorted by company name reads this index in order, and type-to-search seeks in
-- it (Czech order, like the price list's indexes below).
CREATE INDEX Nabidky_AdrNazevCz ON Nabidky (AdrNazev COLLATE CZECH);
-- The offer list's date order (ID second, so that the list needs no sort of equal dates), and
-- everything the offer statistics read: their grouped queries over a period are answered from
-- this index alone, without visiting the table's rows.
CREATE INDEX Nabidky_DatVystaveniSouhrn ON Nabidky (DatVystaveni, ID, IDStav, CelkemBDPH, Zisk, DatVyrizeni, AdrCislo, VytvorID);
CREATE INDEX Nabidky_DatPlatnosti ON Nabidky (DatPlatnosti);
CREATE INDEX Nabidky_AdrCislo ON Nabidky (AdrCislo);
-- The prefilter's creators, and the names of the creators (the offer statistics' user list) read
-- from the index alone.
CREATE INDEX Nabidky_VytvorIDVytvoril ON Nabidky (VytvorID, Vytvoril);

-- Offer items: ordinary, heading and text items with their computed prices.
CREATE TABLE NabPolozky (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CisloNab INTEGER,
    Poradi INTEGER,
    Popis VARCHAR(50),
    Katalog VARCHAR(20),
    BarCode VARCHAR(20),
    PLU VARCHAR(6),
    Zkratka VARCHAR(20),
    Poznamka TEXT,
    MJ VARCHAR(10),
    PocetMJ DOUBLE PRECISION,
    NakCena DOUBLE PRECISION,
    ProdCena DOUBLE PRECISION,
    SDPH SMALLINT,
    SazbaDPH DOUBLE PRECISION,
    Sleva DOUBLE PRECISION,
    ProdCenaPo DOUBLE PRECISION,
    PCBDPHMJ DOUBLE PRECISION,
    PCSDPHMJ DOUBLE PRECISION,
    VyseDPHMJ DOUBLE PRECISION,
    PCBDPHPOL DOUBLE PRECISION,
    PCSDPHPOL DOUBLE PRECISION,
    VyseDPHPol DOUBLE PRECISION,
    ZiskMJ DOUBLE PRECISION,
    ZiskPol DOUBLE PRECISION,
    Marze DOUBLE PRECISION,
    Rabat DOUBLE PRECISION,
    Zaok INTEGER,
    CenHladina VARCHAR(10),
    CisloKarty INTEGER,
    CisloSkladu INTEGER,
    CisloSkup INTEGER,
    Nakladova SMALLINT,
    IgnorHr SMALLINT,
    Identif VARCHAR(255),
    Nadpisova SMALLINT,
    Textova SMALLINT
);
CREATE INDEX NabPolozky_CisloNab ON NabPolozky (CisloNab, Poradi);

-- Links from an offer to document files (full path or the shared-folder marker and a name).
CREATE TABLE DokumentyNab (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CisloNab INTEGER,
    Popis VARCHAR(50),
    Soubor VARCHAR(255)
);
CREATE INDEX DokumentyNab_CisloNab ON DokumentyNab (CisloNab);

-- Offer templates: heading, texts before and after the items, valid-until rule.
CREATE TABLE NabSablony (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Zkratka VARCHAR(10),
    Nazev VARCHAR(50),
    Nadpis VARCHAR(50),
    TextPred TEXT,
    TextZa TEXT,
    AutoPlatnostDo SMALLINT,
    AutoPlatnostPocet INTEGER
);

-- ---------------------------------------------------------------------------------------------
-- Price list

-- Sheets of the price list ("listy"), in tab order.
CREATE TABLE Sklady (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nazev VARCHAR(30),
    Poradi INTEGER,
    RepID VARCHAR(38)
);
CREATE UNIQUE INDEX Sklady_RepID ON Sklady (RepID);

-- Groups of a sheet; each sheet has exactly one basic group (Zakladni).
CREATE TABLE Skupiny (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Sklad INTEGER,
    Nazev VARCHAR(50),
    Kod VARCHAR(10),
    Zakladni SMALLINT,
    RepID VARCHAR(38)
);
CREATE UNIQUE INDEX Skupiny_RepID ON Skupiny (RepID);
CREATE INDEX Skupiny_Sklad ON Skupiny (Sklad);

-- Price-list items with their price pair, pricing parameters and fixed-level slots.
CREATE TABLE Zasoby (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Sklad INTEGER,
    Skupina INTEGER,
    Popis VARCHAR(50),
    Katalog VARCHAR(20),
    BarCode VARCHAR(20),
    PLU VARCHAR(6),
    Zkratka VARCHAR(20),
    TextMJ VARCHAR(10),
    Poznamka TEXT,
    NakCena DOUBLE PRECISION,
    PrCenaBDPH DOUBLE PRECISION,
    PrCenaSDPH DOUBLE PRECISION,
    SDPH SMALLINT,
    SazbaDPH DOUBLE PRECISION,
    Zaok INTEGER,
    Prepocitat SMALLINT,
    TypHodnoty INTEGER,
    Marze DOUBLE PRECISION,
    Rabat DOUBLE PRECISION,
    CenSkupina VARCHAR(10),
    CenHlad1 VARCHAR(10),
    PrCenaSDPH1 DOUBLE PRECISION,
    PrCenaBDPH1 DOUBLE PRECISION,
    SDPH1 SMALLINT,
    CenHlad2 VARCHAR(10),
    PrCenaSDPH2 DOUBLE PRECISION,
    PrCenaBDPH2 DOUBLE PRECISION,
    SDPH2 SMALLINT,
    CenHlad3 VARCHAR(10),
    PrCenaSDPH3 DOUBLE PRECISION,
    PrCenaBDPH3 DOUBLE PRECISION,
    SDPH3 SMALLINT,
    Nakladova SMALLINT,
    Chyba SMALLINT,
    Znacka TIMESTAMP,
    Identif VARCHAR(255),
    Dostupnost VARCHAR(1),
    Obrazek VARCHAR(30),
    RepID VARCHAR(38)
);
CREATE UNIQUE INDEX Zasoby_RepID ON Zasoby (RepID);
-- Lists load one group or one whole sheet; imports match by the key columns; repricing finds
-- its marked rows by Chyba and Znacka. No index on a price alone or on CenSkupina: prices sort
-- within a sheet or group through the indexes below, price groups are matched through CZFOLD(),
-- and every index costs each write of an item (see docs/database.md).
CREATE INDEX Zasoby_Skupina ON Zasoby (Skupina);
CREATE INDEX Zasoby_Sklad ON Zasoby (Sklad);
CREATE INDEX Zasoby_Popis ON Zasoby (Popis);
CREATE INDEX Zasoby_Katalog ON Zasoby (Katalog);
CREATE INDEX Zasoby_Zkratka ON Zasoby (Zkratka);
CREATE INDEX Zasoby_PLU ON Zasoby (PLU);
CREATE INDEX Zasoby_BarCode ON Zasoby (BarCode);
CREATE INDEX Zasoby_Chyba ON Zasoby (Chyba, Znacka);
-- The price-list window shows a group or a whole sheet in the order of a sortable column and
-- pages through it; text in Czech order. These indexes name the program's collation CZECH: a
-- plain SQLite tool reads the file, but must DROP these indexes before it changes Zasoby; the
-- program makes missing indexes again when it opens the company.
CREATE INDEX Zasoby_SkladPopis ON Zasoby (Sklad, Popis COLLATE CZECH);
CREATE INDEX Zasoby_SkladKatalog ON Zasoby (Sklad, Katalog COLLATE CZECH);
CREATE INDEX Zasoby_SkladZkratka ON Zasoby (Sklad, Zkratka COLLATE CZECH);
CREATE INDEX Zasoby_SkladPLU ON Zasoby (Sklad, PLU COLLATE CZECH);
CREATE INDEX Zasoby_SkladBarCode ON Zasoby (Sklad, BarCode COLLATE CZECH);
CREATE INDEX Zasoby_SkladPrCenaBDPH ON Zasoby (Sklad, PrCenaBDPH);
CREATE INDEX Zasoby_SkladPrCenaSDPH ON Zasoby (Sklad, PrCenaSDPH);
CREATE INDEX Zasoby_SkupinaPopis ON Zasoby (Skupina, Popis COLLATE CZECH);
CREATE INDEX Zasoby_SkupinaKatalog ON Zasoby (Skupina, Katalog COLLATE CZECH);
CREATE INDEX Zasoby_SkupinaZkratka ON Zasoby (Skupina, Zkratka COLLATE CZECH);
CREATE INDEX Zasoby_SkupinaPLU ON Zasoby (Skupina, PLU COLLATE CZECH);
CREATE INDEX Zasoby_SkupinaBarCode ON Zasoby (Skupina, BarCode COLLATE CZECH);
CREATE INDEX Zasoby_SkupinaPrCenaBDPH ON Zasoby (Skupina, PrCenaBDPH);
CREATE INDEX Zasoby_SkupinaPrCenaSDPH ON Zasoby (Skupina, PrCenaSDPH);

-- Price levels: a discount, mark-up or rabat from a base price, or a fixed per-item price.
CREATE TABLE CenHlad (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Zkratka VARCHAR(10),
    Popis VARCHAR(50),
    Hodnota DOUBLE PRECISION,
    TypHodnoty INTEGER,
    VychCena INTEGER,
    Zaok INTEGER,
    Prepocitat SMALLINT,
    SDPH SMALLINT
);
CREATE INDEX CenHlad_Zkratka ON CenHlad (Zkratka);

-- Price groups: basic-price settings imposed on their items and the levels they offer.
CREATE TABLE CenSkup (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Zkratka VARCHAR(10),
    Popis VARCHAR(50),
    Vlastni SMALLINT,
    TypHodnoty INTEGER,
    Marze DOUBLE PRECISION,
    Rabat DOUBLE PRECISION,
    SDPH SMALLINT,
    Zaok INTEGER,
    Prepocitat SMALLINT
);
CREATE INDEX CenSkup_Zkratka ON CenSkup (Zkratka);

-- Levels of a price group with the parameters that apply within that group.
CREATE TABLE CenSkupPol (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    IDCenSkup INTEGER,
    Zkratka VARCHAR(10),
    Prevzato SMALLINT,
    Hodnota DOUBLE PRECISION,
    TypHodnoty INTEGER,
    VychCena INTEGER,
    Zaok INTEGER,
    Prepocitat SMALLINT,
    SDPH SMALLINT
);
CREATE INDEX CenSkupPol_IDCenSkup ON CenSkupPol (IDCenSkup);
CREATE INDEX CenSkupPol_Zkratka ON CenSkupPol (Zkratka);

-- Identifiers with which price-list items are tagged.
CREATE TABLE SezIdentif (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Zkratka VARCHAR(10),
    Popis VARCHAR(50),
    Nepouzivat SMALLINT
);

-- ---------------------------------------------------------------------------------------------
-- Address book

-- Customer companies.
CREATE TABLE Adresar (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    Nazev VARCHAR(50),
    Ulice VARCHAR(30),
    Psc VARCHAR(10),
    Misto VARCHAR(40),
    Stat VARCHAR(20),
    ICO VARCHAR(10),
    DIC VARCHAR(20),
    Telefon VARCHAR(30),
    Fax VARCHAR(30),
    Email VARCHAR(50),
    WWW VARCHAR(50),
    Poznamka TEXT,
    EANKod VARCHAR(20),
    Zprava VARCHAR(255),
    CenHladina VARCHAR(10),
    RepID VARCHAR(38),
    Znacka TIMESTAMP
);
CREATE UNIQUE INDEX Adresar_RepID ON Adresar (RepID);
CREATE INDEX Adresar_Nazev ON Adresar (Nazev);
CREATE INDEX Adresar_ICO ON Adresar (ICO);
CREATE INDEX Adresar_EANKod ON Adresar (EANKod);
CREATE INDEX Adresar_CenHladina ON Adresar (CenHladina);

-- Contact persons of a company; at most one per company is the primary one (Zobrazit).
CREATE TABLE Kontakty (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CisloAdr INTEGER,
    TitulPred VARCHAR(15),
    TitulZa VARCHAR(20),
    Prijmeni VARCHAR(30),
    Jmeno VARCHAR(20),
    Ulice VARCHAR(30),
    PSC VARCHAR(10),
    Misto VARCHAR(40),
    Telefon VARCHAR(30),
    Mobil VARCHAR(30),
    Email VARCHAR(50),
    Poznamka TEXT,
    Funkce VARCHAR(35),
    Zobrazit SMALLINT,
    RepID VARCHAR(38)
);
CREATE UNIQUE INDEX Kontakty_RepID ON Kontakty (RepID);
CREATE INDEX Kontakty_CisloAdr ON Kontakty (CisloAdr);

-- Links from a company to document files.
CREATE TABLE Dokumenty (
    ID INTEGER PRIMARY KEY AUTOINCREMENT,
    CisloAdr INTEGER,
    Popis VARCHAR(50),
    Soubor VARCHAR(255)
);
CREATE INDEX Dokumenty_CisloAdr ON Dokumenty (CisloAdr);

-- A fresh company database: current structure version, and the Czech VAT rates (base and
-- reduced, valid since 2024) so that a new company prices its first offer right.
INSERT INTO Verze (VerID) VALUES (10);
INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES
    (13, 'Základní sazba DPH', '21'),
    (14, 'Snížená sazba DPH', '12');
