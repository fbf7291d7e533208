-- Demonstration company: the data of an invented plumbing and heating firm.
-- Runs after company.sql on the same database. Every firm, person, IČO, telephone number and
-- address is invented: e-mail and web addresses use the reserved .example domain, and every IČO
-- deliberately fails the IČO check digit. Prices and offer values are exactly what the program
-- computes from the inputs shown (rounding half away from zero at the places of the rounding
-- code, the VAT coefficient rounded to four places when a net price is derived from a gross one).

-- ---------------------------------------------------------------------------------------------
-- Company settings (the picture folder, key 16, keeps its default, which follows the database name;
-- the VAT rates, keys 13 and 14, come with the empty-company template)

INSERT INTO Nastaveni (IDHodnoty, Popis, Hodnota) VALUES
    (1, 'Firma - název', 'Vondráček & Liška, instalace s.r.o.'),
    (2, 'Firma - ulice', 'Kladská 1184/22'),
    (3, 'Firma - PSČ', '500 03'),
    (4, 'Firma - místo', 'Hradec Králové'),
    (5, 'Firma - stát', 'Česká republika'),
    (6, 'Firma - IČO', '73164821'),
    (7, 'Firma - DIČ', 'CZ73164821'),
    (8, 'Firma - telefon', '+420 495 218 640'),
    (9, 'Firma - fax', ''),
    (10, 'Firma - mobil', '+420 737 402 915'),
    (11, 'Firma - e-mail', 'kancelar@vondracek-liska.example'),
    (12, 'Firma - internet', 'www.vondracek-liska.example'),
    (15, 'Nabídky - zaokrouhlit cenu celkem', '1'),
    (17, 'Načítat obr. i při tisku nabídky', '-1'),
    (18, 'Symbol domácí měny', 'Kč'),
    (19, 'Hisotire akcí - úroveň logování', '2');

-- Offer numbers: NB00001 to NB00008 are used by the offers below.
INSERT INTO CisRady (PrefixOzn, Cislo, PocetMist, ModulOzn) VALUES ('NB', 9, 5, 'NB');

-- Offer templates
INSERT INTO NabSablony (Zkratka, Nazev, Nadpis, TextPred, TextZa, AutoPlatnostDo, AutoPlatnostPocet) VALUES
    ('STD', 'Standardní nabídka', 'Cenová nabídka', '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>', '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>', 1, 30),
    ('SERVIS', 'Servis kotle', 'Nabídka servisu', '<p>Dobrý den,</p><p>nabízíme Vám pravidelný servis Vašeho plynového kotle:</p>', '<p>Cena dopravy je účtována podle skutečně ujetých kilometrů. Po provedení servisu obdržíte protokol o prohlídce.</p>', 1, 14),
    ('PRAZDNA', 'Nabídka bez textů', 'Nabídka', '', '', 0, 0);

-- ---------------------------------------------------------------------------------------------
-- Price list: identifiers, price levels, price groups

INSERT INTO SezIdentif (Zkratka, Popis, Nepouzivat) VALUES
    ('NOVINKA', 'Novinka v sortimentu', 0),
    ('ECO', 'Úsporné provedení', 0),
    ('BEZBAR', 'Bezbariérové provedení', 0),
    ('ZARUKA5', 'Prodloužená záruka 5 let', 0),
    ('SKLADB', 'Uloženo ve skladu B', 1);

-- TypHodnoty: 0 sleva, 1 marže, 2 rabat; VychCena: 0 zákl. prodejní, 1 nákupní;
-- Zaok: 0 nezaokrouhlovat, 1 na koruny, 2 na desetníky; Prepocitat 0 = fixed level.
INSERT INTO CenHlad (Zkratka, Popis, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH) VALUES
    ('VO', 'Velkoodběratel', 8, 0, 0, 2, 1, 0),
    ('MONT', 'Montážní partner', 15, 1, 1, 1, 1, 0),
    ('AKCE', 'Akční cena', 0, 0, 0, 1, 0, 1);

-- MAT and PRACE leave the basic price to each item (Vlastni 1), SANITA imposes a 35 % margin
-- on a price with VAT rounded to whole crowns.
INSERT INTO CenSkup (ID, Zkratka, Popis, Vlastni, TypHodnoty, Marze, Rabat, SDPH, Zaok, Prepocitat) VALUES
    (1, 'MAT', 'Instalační materiál', 1, 0, 0, 0, 0, 2, 1),
    (2, 'SANITA', 'Koupelny a sanita', 0, 0, 35, 0, 1, 1, 1),
    (3, 'PRACE', 'Práce a služby', 1, 0, 0, 0, 0, 1, 0);

-- Levels of the price groups: rows taking a level over carry its parameters, SANITA has a
-- discount of its own (5 % off the price with VAT) for wholesale customers.
INSERT INTO CenSkupPol (IDCenSkup, Zkratka, Prevzato, Hodnota, TypHodnoty, VychCena, Zaok, Prepocitat, SDPH) VALUES
    (1, 'VO', 1, 8, 0, 0, 2, 1, 0),
    (1, 'MONT', 1, 15, 1, 1, 1, 1, 0),
    (2, 'VO', 0, 5, 0, 0, 1, 1, 1),
    (2, 'AKCE', 1, 0, 0, 0, 1, 0, 1),
    (3, 'VO', 1, 8, 0, 0, 2, 1, 0);

-- Sheets and their groups; every sheet has its basic group "# Nezařazeno #".
INSERT INTO Sklady (ID, Nazev, Poradi) VALUES
    (1, 'Materiál', 1),
    (2, 'Práce a služby', 2),
    (3, 'Výprodej', 3);
INSERT INTO Skupiny (ID, Sklad, Nazev, Kod, Zakladni) VALUES
    (1, 1, '# Nezařazeno #', NULL, 1),
    (2, 1, 'Potrubí a tvarovky', 'POT', 0),
    (3, 1, 'Armatury a ventily', 'ARM', 0),
    (4, 1, 'Baterie a sprchy', 'BAT', 0),
    (5, 1, 'Sanitární keramika', 'SAN', 0),
    (6, 1, 'Vytápění', 'TOP', 0),
    (7, 1, 'Spojovací a těsnicí materiál', 'SPO', 0),
    (8, 2, '# Nezařazeno #', NULL, 1),
    (9, 2, 'Montážní práce', 'MON', 0),
    (10, 2, 'Servis a revize', 'SRV', 0),
    (11, 2, 'Doprava a ostatní', 'DOP', 0),
    (12, 3, '# Nezařazeno #', NULL, 1),
    (13, 3, 'Koupelnový nábytek', 'NAB', 0);

-- Items. Sale prices: with Prepocitat 1 the net price is the purchase price plus the margin
-- (or divided by 1 - rabat), rounded, and the price with VAT follows from it; with SDPH 1 the
-- price with VAT is the primary one and the net price is derived back from it.

-- Materiál / # Nezařazeno #
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (1, 1, 1, 'Ochranná fólie na podlahu 4x5 m', 'FOL-45', '', '', '', 'ks', '', 86, 0, 0, 0, 0, 1, 1, 21, 123, 149, '', '', 'S'),
    (2, 1, 1, 'Pytle na suť 60x100 cm, 10 ks', 'PYT-10', '', '', '', 'bal', '', 72, 0, 0, 0, 0, 1, 1, 21, 98, 119, '', '', 'S'),
    (3, 1, 1, 'Čisticí prostředek na vodní kámen 1 l', 'CIS-1', '', '', '', 'ks', '', 118, 0, 0, 0, 0, 1, 1, 21, 156, 189, '', '', 'S'),
    (4, 1, 1, 'Koupelnový odpadkový koš 3 l', 'KOS-3', '', '', '', 'ks', '', 196, 0, 0, 0, 0, 1, 1, 21, 247, 299, '', '', '');

-- Materiál / Potrubí a tvarovky
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (5, 1, 2, 'PPR trubka PN20 20x3,4 mm', 'PPR-T20-PN20', '', '', 'T20', 'm', '', 28.4, 30, 0, 0, 1, 2, 0, 21, 36.9, 44.6, 'MAT', '', 'S'),
    (6, 1, 2, 'PPR trubka PN20 25x4,2 mm', 'PPR-T25-PN20', '', '', 'T25', 'm', '', 43.9, 30, 0, 0, 1, 2, 0, 21, 57.1, 69.1, 'MAT', '', 'S'),
    (7, 1, 2, 'PPR trubka PN20 32x5,4 mm', 'PPR-T32-PN20', '', '', 'T32', 'm', '', 71.2, 30, 0, 0, 1, 2, 0, 21, 92.6, 112, 'MAT', '', 'S'),
    (8, 1, 2, 'PPR trubka stabi 20x3,4 mm', 'PPR-S20', '', '', 'S20', 'm', '', 46.5, 30, 0, 0, 1, 2, 0, 21, 60.5, 73.2, 'MAT', '', 'S'),
    (9, 1, 2, 'PPR trubka stabi 25x4,2 mm', 'PPR-S25', '', '', 'S25', 'm', '', 64.8, 30, 0, 0, 1, 2, 0, 21, 84.2, 101.9, 'MAT', '', 'O'),
    (10, 1, 2, 'PPR koleno 90° 20 mm', 'PPR-K90-20', '', '', '', 'ks', '', 4.6, 30, 0, 0, 1, 2, 0, 21, 6, 7.3, 'MAT', '', 'S'),
    (11, 1, 2, 'PPR koleno 90° 25 mm', 'PPR-K90-25', '', '', '', 'ks', '', 6.9, 30, 0, 0, 1, 2, 0, 21, 9, 10.9, 'MAT', '', 'S'),
    (12, 1, 2, 'PPR koleno 45° 20 mm', 'PPR-K45-20', '', '', '', 'ks', '', 5.1, 30, 0, 0, 1, 2, 0, 21, 6.6, 8, 'MAT', '', 'S'),
    (13, 1, 2, 'PPR T-kus 20 mm', 'PPR-T-20', '', '', '', 'ks', '', 5.8, 30, 0, 0, 1, 2, 0, 21, 7.5, 9.1, 'MAT', '', 'S'),
    (14, 1, 2, 'PPR T-kus 25 mm', 'PPR-T-25', '', '', '', 'ks', '', 8.7, 30, 0, 0, 1, 2, 0, 21, 11.3, 13.7, 'MAT', '', 'S'),
    (15, 1, 2, 'PPR spojka 20 mm', 'PPR-SP-20', '', '', '', 'ks', '', 2.9, 30, 0, 0, 1, 2, 0, 21, 3.8, 4.6, 'MAT', '', 'S'),
    (16, 1, 2, 'PPR spojka 25 mm', 'PPR-SP-25', '', '', '', 'ks', '', 4.1, 30, 0, 0, 1, 2, 0, 21, 5.3, 6.4, 'MAT', '', 'S'),
    (17, 1, 2, 'PPR přechodka s vnitřním závitem 20x1/2"', 'PPR-PV-20', '', '', '', 'ks', '', 58, 30, 0, 0, 1, 2, 0, 21, 75.4, 91.2, 'MAT', '', 'S'),
    (18, 1, 2, 'PPR přechodka s vnějším závitem 20x1/2"', 'PPR-PE-20', '', '', '', 'ks', '', 64, 30, 0, 0, 1, 2, 0, 21, 83.2, 100.7, 'MAT', '', 'S'),
    (19, 1, 2, 'PPR nástěnný komplet 20x1/2"', 'PPR-NK-20', '', '', '', 'ks', 'Sada dvou nástěnek s montážní deskou.', 89, 30, 0, 0, 1, 2, 0, 21, 115.7, 140, 'MAT', '', 'S'),
    (20, 1, 2, 'Kanalizační trubka HT 32x250 mm', 'HT-T32-250', '', '', '', 'ks', '', 24.5, 30, 0, 0, 1, 2, 0, 21, 31.9, 38.6, 'MAT', '', 'S'),
    (21, 1, 2, 'Kanalizační trubka HT 40x500 mm', 'HT-T40-500', '', '', '', 'ks', '', 38.9, 30, 0, 0, 1, 2, 0, 21, 50.6, 61.2, 'MAT', '', 'S'),
    (22, 1, 2, 'Kanalizační trubka HT 50x1000 mm', 'HT-T50-1000', '', '', '', 'ks', '', 61.4, 30, 0, 0, 1, 2, 0, 21, 79.8, 96.6, 'MAT', '', 'S'),
    (23, 1, 2, 'Kanalizační trubka HT 110x1000 mm', 'HT-T110-1000', '', '', '', 'ks', '', 142, 30, 0, 0, 1, 2, 0, 21, 184.6, 223.4, 'MAT', '', 'S'),
    (24, 1, 2, 'Koleno HT 50/45°', 'HT-K50-45', '', '', '', 'ks', '', 19.6, 30, 0, 0, 1, 2, 0, 21, 25.5, 30.9, 'MAT', '', 'S'),
    (25, 1, 2, 'Koleno HT 110/87°', 'HT-K110-87', '', '', '', 'ks', '', 58.3, 30, 0, 0, 1, 2, 0, 21, 75.8, 91.7, 'MAT', '', 'S'),
    (26, 1, 2, 'Odbočka HT 110/50/45°', 'HT-O110-50', '', '', '', 'ks', '', 74.8, 30, 0, 0, 1, 2, 0, 21, 97.2, 117.6, 'MAT', '', 'S'),
    (27, 1, 2, 'Čisticí kus HT 110', 'HT-CK110', '', '', '', 'ks', '', 131, 30, 0, 0, 1, 2, 0, 21, 170.3, 206.1, 'MAT', '', 'O'),
    (28, 1, 2, 'Vícevrstvá trubka PEX-AL-PEX 16x2 mm', 'VT-16', '', '', '', 'm', '', 31.2, 30, 0, 0, 1, 2, 0, 21, 40.6, 49.1, 'MAT', '_NOVINKA_', 'S'),
    (29, 1, 2, 'Lisovací koleno 16x2 mm', 'VT-LK16', '', '', '', 'ks', '', 78.5, 30, 0, 0, 1, 2, 0, 21, 102.1, 123.5, 'MAT', '_NOVINKA_', 'S'),
    (30, 1, 2, 'Měděná trubka 15x1 mm', 'CU-15', '', '', '', 'm', 'Dodáváme v tyčích po 5 m.', 248, 30, 0, 0, 1, 2, 0, 21, 322.4, 390.1, 'MAT', '', 'N');

-- Materiál / Armatury a ventily
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (31, 1, 3, 'Kulový kohout 1/2" s páčkou', 'KK-12-P', '', '', 'KK12', 'ks', '', 118, 32, 0, 0, 1, 1, 0, 21, 156, 189, 'MAT', '', 'S'),
    (32, 1, 3, 'Kulový kohout 3/4" s páčkou', 'KK-34-P', '', '', 'KK34', 'ks', '', 176, 32, 0, 0, 1, 1, 0, 21, 232, 281, 'MAT', '', 'S'),
    (33, 1, 3, 'Kulový kohout 1" s motýlem', 'KK-1-M', '', '', 'KK1', 'ks', '', 264, 32, 0, 0, 1, 1, 0, 21, 348, 421, 'MAT', '', 'S'),
    (34, 1, 3, 'Rohový ventil 1/2"x3/8" s filtrem', 'RV-1238-F', '', '', '', 'ks', '', 96, 32, 0, 0, 1, 1, 0, 21, 127, 154, 'MAT', '', 'S'),
    (35, 1, 3, 'Rohový ventil 1/2"x1/2"', 'RV-1212', '', '', '', 'ks', '', 88, 32, 0, 0, 1, 1, 0, 21, 116, 140, 'MAT', '', 'S'),
    (36, 1, 3, 'Pračkový ventil 1/2"x3/4"', 'PV-1234', '', '', '', 'ks', '', 112, 32, 0, 0, 1, 1, 0, 21, 148, 179, 'MAT', '', 'S'),
    (37, 1, 3, 'Zpětná klapka 3/4"', 'ZK-34', '', '', '', 'ks', '', 138, 32, 0, 0, 1, 1, 0, 21, 182, 220, 'MAT', '', 'S'),
    (38, 1, 3, 'Filtr mechanický 3/4"', 'FM-34', '', '', '', 'ks', '', 164, 32, 0, 0, 1, 1, 0, 21, 216, 261, 'MAT', '', 'S'),
    (39, 1, 3, 'Redukční ventil 3/4" s manometrem', 'RED-34-M', '', '', '', 'ks', '', 890, 0, 25, 1, 1, 1, 0, 21, 1187, 1436, 'MAT', '', 'S'),
    (40, 1, 3, 'Pojistný ventil 6 bar 1/2"', 'PJV-6-12', '', '', '', 'ks', '', 214, 32, 0, 0, 1, 1, 0, 21, 282, 341, 'MAT', '', 'S'),
    (41, 1, 3, 'Termostatický směšovací ventil 3/4"', 'TSV-34', '', '', '', 'ks', '', 1380, 0, 25, 1, 1, 1, 0, 21, 1840, 2226, 'MAT', '_ECO_', 'O'),
    (42, 1, 3, 'Vodoměr na studenou vodu 1/2" Qn 1,5', 'VOD-SV-12', '', '', '', 'ks', '', 356, 32, 0, 0, 1, 1, 0, 21, 470, 569, 'MAT', '', 'S'),
    (43, 1, 3, 'Expanzní nádoba na pitnou vodu 8 l', 'EXP-PV-8', '', '', '', 'ks', '', 612, 32, 0, 0, 1, 1, 0, 21, 808, 978, 'MAT', '', 'S'),
    (44, 1, 3, 'Manometr 0–10 bar 1/2"', 'MAN-10', '', '', '', 'ks', '', 148, 32, 0, 0, 1, 1, 0, 21, 195, 236, 'MAT', '', 'S'),
    (45, 1, 3, 'Ventil se sníženým odporem 1/2"', 'VSO-12', '', '', '', 'ks', '', 142, 32, 0, 0, 1, 1, 0, 21, 187, 226, 'MAT', '', 'S'),
    (46, 1, 3, 'Zónový ventil 3/4" s pohonem', 'ZV-34-P', '', '', '', 'ks', '', 1560, 0, 25, 1, 1, 1, 0, 21, 2080, 2517, 'MAT', '', 'O'),
    (47, 1, 3, 'Vyvažovací ventil 1/2"', 'VYV-12', '', '', '', 'ks', '', 684, 32, 0, 0, 1, 1, 0, 21, 903, 1093, 'MAT', '', 'O'),
    (48, 1, 3, 'Automatický odvzdušňovací ventil 3/8"', 'AOV-38', '', '', '', 'ks', '', 98, 32, 0, 0, 1, 1, 0, 21, 129, 156, 'MAT', '', 'S'),
    (49, 1, 3, 'Vypouštěcí kohout 1/2"', 'VK-12', '', '', '', 'ks', '', 72, 32, 0, 0, 1, 1, 0, 21, 95, 115, 'MAT', '', 'S'),
    (50, 1, 3, 'Kulový kohout s filtrem 3/4"', 'KKF-34', '', '', '', 'ks', '', 298, 32, 0, 0, 1, 1, 0, 21, 393, 476, 'MAT', '', 'S');

-- Materiál / Baterie a sprchy (fixed level AKCE: price with VAT in slot 1)
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost, CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1) VALUES
    (51, 1, 4, 'Umyvadlová baterie stojánková, chrom', 'BU-100', '2004100010004', '', '', 'ks', '', 1180, 35, 0, 0, 1, 1, 1, 21, 1593, 1928, 'SANITA', '', 'S', 'AKCE', 1490, 1231, 1),
    (52, 1, 4, 'Umyvadlová baterie s výpustí, chrom', 'BU-110', '2004100010011', '', '', 'ks', '', 1540, 35, 0, 0, 1, 1, 1, 21, 2079, 2516, 'SANITA', '', 'S', 'AKCE', 1990, 1645, 1),
    (53, 1, 4, 'Dřezová baterie s otočným ramenem', 'BD-200', '2004100010028', '', '', 'ks', '', 1320, 35, 0, 0, 1, 1, 1, 21, 1782, 2156, 'SANITA', '', 'S', 'AKCE', 1690, 1397, 1),
    (54, 1, 4, 'Dřezová baterie s vytahovací sprškou', 'BD-210', '2004100010035', '', '', 'ks', '', 2260, 35, 0, 0, 1, 1, 1, 21, 3051, 3692, 'SANITA', '_NOVINKA_', 'S', 'AKCE', 2890, 2388, 1),
    (55, 1, 4, 'Vanová baterie nástěnná 150 mm', 'BV-300', '2004100010042', '', '', 'ks', '', 1690, 35, 0, 0, 1, 1, 1, 21, 2282, 2761, 'SANITA', '', 'S', 'AKCE', 2190, 1810, 1),
    (56, 1, 4, 'Sprchová baterie nástěnná 150 mm', 'BS-400', '2004100010059', '', '', 'ks', '', 1240, 35, 0, 0, 1, 1, 1, 21, 1674, 2026, 'SANITA', '', 'S', 'AKCE', 1590, 1314, 1),
    (57, 1, 4, 'Termostatická sprchová baterie', 'BS-410T', '', '', '', 'ks', '', 2980, 35, 0, 0, 1, 1, 1, 21, 4023, 4868, 'SANITA', '_ECO_', 'S', 'AKCE', 3790, 3132, 1),
    (58, 1, 4, 'Podomítkové těleso sprchové baterie', 'BS-PT', '', '', '', 'ks', '', 1450, 35, 0, 0, 1, 1, 1, 21, 1958, 2369, 'SANITA', '', 'O', 'AKCE', 1890, 1562, 1),
    (59, 1, 4, 'Sprchový set s tyčí 70 cm', 'SS-70', '', '', '', 'set', '', 890, 35, 0, 0, 1, 1, 1, 21, 1202, 1454, 'SANITA', '', 'S', 'AKCE', 1090, 901, 1),
    (60, 1, 4, 'Sprchový sloup s termostatem', 'SSL-T', '', '', '', 'ks', '', 5480, 35, 0, 0, 1, 1, 1, 21, 7398, 8952, 'SANITA', '_NOVINKA__ECO_', 'O', 'AKCE', 6990, 5777, 1),
    (61, 1, 4, 'Hlavová sprcha 250 mm, nerez', 'HS-250', '', '', '', 'ks', '', 1160, 35, 0, 0, 1, 1, 1, 21, 1566, 1895, 'SANITA', '', 'S', 'AKCE', 1490, 1231, 1),
    (62, 1, 4, 'Ruční sprcha se třemi funkcemi', 'RS-3F', '', '', '', 'ks', '', 310, 35, 0, 0, 1, 1, 1, 21, 419, 507, 'SANITA', '', 'S', 'AKCE', 390, 322, 1),
    (63, 1, 4, 'Sprchová hadice 150 cm', 'SH-150', '', '', '', 'ks', '', 168, 35, 0, 0, 1, 1, 1, 21, 227, 275, 'SANITA', '', 'S', 'AKCE', 199, 164, 1),
    (64, 1, 4, 'Sprchová hadice 200 cm', 'SH-200', '', '', '', 'ks', '', 214, 35, 0, 0, 1, 1, 1, 21, 289, 350, 'SANITA', '', 'S', 'AKCE', 269, 222, 1),
    (65, 1, 4, 'Nastavitelný držák sprchy', 'DS-N', '', '', '', 'ks', '', 142, 35, 0, 0, 1, 1, 1, 21, 192, 232, 'SANITA', '', 'S', 'AKCE', 179, 148, 1),
    (66, 1, 4, 'Sprchový žlab 800 mm, nerez', 'ZL-800', '', '', '', 'ks', '', 2340, 35, 0, 0, 1, 1, 1, 21, 3159, 3822, 'SANITA', '_BEZBAR_', 'S', 'AKCE', 2990, 2471, 1),
    (67, 1, 4, 'Sprchová vanička 90x90 cm, litý mramor', 'SV-9090', '', '', '', 'ks', '', 3120, 35, 0, 0, 1, 1, 1, 21, 4212, 5097, 'SANITA', '_BEZBAR_', 'O', 'AKCE', 3990, 3297, 1),
    (68, 1, 4, 'Sprchový kout čtvrtkruh 90x90 cm', 'SK-9090', '', '', '', 'ks', '', 6480, 35, 0, 0, 1, 1, 1, 21, 8747, 10585, 'SANITA', '', 'O', 'AKCE', 8290, 6851, 1);

-- Materiál / Sanitární keramika (fixed level AKCE: price with VAT in slot 1)
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost, CenHlad1, PrCenaSDPH1, PrCenaBDPH1, SDPH1) VALUES
    (69, 1, 5, 'Umyvadlo 55 cm, bílé', 'UM-55', '', '', '', 'ks', '', 1290, 35, 0, 0, 1, 1, 1, 21, 1742, 2108, 'SANITA', '', 'S', 'AKCE', 1690, 1397, 1),
    (70, 1, 5, 'Umyvadlo 60 cm s otvorem pro baterii', 'UM-60', '', '', '', 'ks', '', 1480, 35, 0, 0, 1, 1, 1, 21, 1998, 2418, 'SANITA', '', 'S', 'AKCE', 1890, 1562, 1),
    (71, 1, 5, 'Umývátko 40 cm', 'UM-40', '', '', '', 'ks', '', 860, 35, 0, 0, 1, 1, 1, 21, 1161, 1405, 'SANITA', '', 'S', 'AKCE', 1090, 901, 1),
    (72, 1, 5, 'Sloup k umyvadlu', 'UM-SL', '', '', '', 'ks', '', 720, 35, 0, 0, 1, 1, 1, 21, 972, 1176, 'SANITA', '', 'S', 'AKCE', 890, 735, 1),
    (73, 1, 5, 'Závěsné WC bez splachovacího okruhu', 'WC-ZR', '', '', '', 'ks', '', 3450, 35, 0, 0, 1, 1, 1, 21, 4658, 5636, 'SANITA', '_NOVINKA_', 'S', 'AKCE', 4390, 3628, 1),
    (74, 1, 5, 'Sedátko WC s pozvolným sklápěním', 'WC-SED', '', '', '', 'ks', '', 890, 35, 0, 0, 1, 1, 1, 21, 1202, 1454, 'SANITA', '', 'S', 'AKCE', 1090, 901, 1),
    (75, 1, 5, 'Kombi WC s nádržkou, vodorovný odpad', 'WC-KOMBI', '', '', '', 'ks', '', 3980, 35, 0, 0, 1, 1, 1, 21, 5372, 6501, 'SANITA', '', 'S', 'AKCE', 4990, 4124, 1),
    (76, 1, 5, 'Předstěnový instalační modul pro WC', 'WC-MOD', '', '', '', 'ks', '', 3260, 35, 0, 0, 1, 1, 1, 21, 4401, 5325, 'SANITA', '', 'S', 'AKCE', 4190, 3463, 1),
    (77, 1, 5, 'Ovládací tlačítko duální, bílé', 'WC-TL-B', '', '', '', 'ks', '', 680, 35, 0, 0, 1, 1, 1, 21, 918, 1111, 'SANITA', '', 'S', 'AKCE', 849, 702, 1),
    (78, 1, 5, 'Ovládací tlačítko duální, chrom', 'WC-TL-C', '', '', '', 'ks', '', 1140, 35, 0, 0, 1, 1, 1, 21, 1539, 1862, 'SANITA', '', 'S', 'AKCE', 1449, 1197, 1),
    (79, 1, 5, 'Pisoár keramický', 'PIS-01', '', '', '', 'ks', '', 2190, 35, 0, 0, 1, 1, 1, 21, 2957, 3578, 'SANITA', '', 'O', 'AKCE', 2790, 2306, 1),
    (80, 1, 5, 'Bidet závěsný', 'BID-01', '', '', '', 'ks', '', 2870, 35, 0, 0, 1, 1, 1, 21, 3875, 4689, 'SANITA', '', 'O', 'AKCE', 3690, 3049, 1),
    (81, 1, 5, 'Vana akrylátová 170x75 cm', 'VA-17075', '', '', '', 'ks', '', 4680, 35, 0, 0, 1, 1, 1, 21, 6318, 7645, 'SANITA', '', 'S', 'AKCE', 5990, 4950, 1),
    (82, 1, 5, 'Vana akrylátová 160x70 cm', 'VA-16070', '', '', '', 'ks', '', 4120, 35, 0, 0, 1, 1, 1, 21, 5562, 6730, 'SANITA', '', 'S', 'AKCE', 5290, 4372, 1),
    (83, 1, 5, 'Nožičky k vaně', 'VA-NOZ', '', '', '', 'sada', '', 480, 35, 0, 0, 1, 1, 1, 21, 648, 784, 'SANITA', '', 'S', 'AKCE', 590, 488, 1),
    (84, 1, 5, 'Vanový sifon s napouštěním', 'SIF-VA', '', '', '', 'ks', '', 1360, 35, 0, 0, 1, 1, 1, 21, 1836, 2222, 'SANITA', '', 'S', 'AKCE', 1690, 1397, 1),
    (85, 1, 5, 'Umyvadlový sifon, chrom', 'SIF-UM', '', '', '', 'ks', '', 540, 35, 0, 0, 1, 1, 1, 21, 729, 882, 'SANITA', '', 'S', 'AKCE', 690, 570, 1),
    (86, 1, 5, 'Zápachová uzávěrka pro pračku', 'SIF-PR', '', '', '', 'ks', '', 310, 35, 0, 0, 1, 1, 1, 21, 419, 507, 'SANITA', '', 'S', 'AKCE', 389, 321, 1);

-- Materiál / Vytápění
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (87, 1, 6, 'Kondenzační plynový kotel 24 kW', 'KOT-K24', '', '', '', 'ks', 'Cena bez odkouření a regulace.', 38900, 0, 18, 1, 1, 1, 0, 21, 47439, 57401, 'MAT', '_ECO__ZARUKA5_', 'O'),
    (88, 1, 6, 'Kondenzační plynový kotel 35 kW', 'KOT-K35', '', '', '', 'ks', 'Cena bez odkouření a regulace.', 46800, 0, 18, 1, 1, 1, 0, 21, 57073, 69058, 'MAT', '_ECO__ZARUKA5_', 'O'),
    (89, 1, 6, 'Deskové otopné těleso 22/600/800', 'DT-22-6-8', '', '', '', 'ks', '', 2480, 28, 0, 0, 1, 1, 0, 21, 3174, 3841, 'MAT', '', 'S'),
    (90, 1, 6, 'Deskové otopné těleso 22/600/1000', 'DT-22-6-10', '', '', '', 'ks', '', 2960, 28, 0, 0, 1, 1, 0, 21, 3789, 4585, 'MAT', '', 'S'),
    (91, 1, 6, 'Deskové otopné těleso 22/600/1200', 'DT-22-6-12', '', '', '', 'ks', '', 3420, 28, 0, 0, 1, 1, 0, 21, 4378, 5297, 'MAT', '', 'S'),
    (92, 1, 6, 'Deskové otopné těleso 11/600/800', 'DT-11-6-8', '', '', '', 'ks', '', 1780, 28, 0, 0, 1, 1, 0, 21, 2278, 2756, 'MAT', '', 'S'),
    (93, 1, 6, 'Koupelnový žebřík 1220x600, bílý', 'KZ-1220', '', '', '', 'ks', '', 2640, 28, 0, 0, 1, 1, 0, 21, 3379, 4089, 'MAT', '', 'S'),
    (94, 1, 6, 'Termostatická hlavice', 'TH-01', '', '', '', 'ks', '', 286, 28, 0, 0, 1, 1, 0, 21, 366, 443, 'MAT', '', 'S'),
    (95, 1, 6, 'Termostatický ventil přímý 1/2"', 'TV-P12', '', '', '', 'ks', '', 264, 28, 0, 0, 1, 1, 0, 21, 338, 409, 'MAT', '', 'S'),
    (96, 1, 6, 'Radiátorové šroubení rohové 1/2"', 'RS-R12', '', '', '', 'ks', '', 198, 28, 0, 0, 1, 1, 0, 21, 253, 306, 'MAT', '', 'S'),
    (97, 1, 6, 'Oběhové čerpadlo 25-60, 180 mm', 'CER-2560', '', '', '', 'ks', '', 3280, 0, 20, 1, 1, 1, 0, 21, 4100, 4961, 'MAT', '_ECO_', 'S'),
    (98, 1, 6, 'Expanzní nádoba pro topení 18 l', 'EXP-T18', '', '', '', 'ks', '', 980, 28, 0, 0, 1, 1, 0, 21, 1254, 1517, 'MAT', '', 'S'),
    (99, 1, 6, 'Expanzní nádoba pro topení 25 l', 'EXP-T25', '', '', '', 'ks', '', 1160, 28, 0, 0, 1, 1, 0, 21, 1485, 1797, 'MAT', '', 'S'),
    (100, 1, 6, 'Programovatelný pokojový termostat', 'PT-PROG', '', '', '', 'ks', '', 1480, 28, 0, 0, 1, 1, 0, 21, 1894, 2292, 'MAT', '', 'S'),
    (101, 1, 6, 'Bezdrátový pokojový termostat', 'PT-RF', '', '', '', 'ks', '', 2620, 28, 0, 0, 1, 1, 0, 21, 3354, 4058, 'MAT', '_NOVINKA_', 'O'),
    (102, 1, 6, 'Nepřímotopný zásobník teplé vody 125 l', 'ZAS-125', '', '', '', 'ks', '', 11400, 0, 20, 1, 1, 1, 0, 21, 14250, 17243, 'MAT', '', 'O'),
    (103, 1, 6, 'Elektrický ohřívač vody 80 l', 'EO-80', '', '', '', 'ks', '', 6890, 28, 0, 0, 1, 1, 0, 21, 8819, 10671, 'MAT', '', 'S'),
    (104, 1, 6, 'Koaxiální odkouření 60/100, sada', 'ODK-60100', '', '', '', 'sada', '', 1940, 28, 0, 0, 1, 1, 0, 21, 2483, 3004, 'MAT', '', 'S'),
    (105, 1, 6, 'Inhibitor do topné soustavy 1 l', 'INH-1', '', '', '', 'ks', '', 412, 28, 0, 0, 1, 1, 0, 21, 527, 638, 'MAT', '', 'S'),
    (106, 1, 6, 'Konzola pro deskové těleso', 'KON-DT', '', '', '', 'ks', '', 64, 28, 0, 0, 1, 1, 0, 21, 82, 99, 'MAT', '', 'S');

-- Materiál / Spojovací a těsnicí materiál
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (107, 1, 7, 'Teflonová páska 12 m', 'TP-12', '', '1001', '', 'ks', '', 18.4, 45, 0, 0, 1, 0, 0, 21, 26.68, 32.2828, 'MAT', '', 'S'),
    (108, 1, 7, 'Konopí instalatérské 100 g', 'KON-100', '', '1002', '', 'ks', '', 34, 45, 0, 0, 1, 0, 0, 21, 49.3, 59.653, 'MAT', '', 'S'),
    (109, 1, 7, 'Těsnicí pasta 65 g', 'TPA-65', '', '1003', '', 'ks', '', 52, 45, 0, 0, 1, 0, 0, 21, 75.4, 91.234, 'MAT', '', 'S'),
    (110, 1, 7, 'Těsnicí vlákno 50 m', 'TV-50', '', '1004', '', 'ks', '', 138, 45, 0, 0, 1, 0, 0, 21, 200.1, 242.121, 'MAT', '', 'S'),
    (111, 1, 7, 'Fíbrové těsnění 1/2", 10 ks', 'FT-12', '', '1005', '', 'bal', '', 12.6, 45, 0, 0, 1, 0, 0, 21, 18.27, 22.1067, 'MAT', '', 'S'),
    (112, 1, 7, 'Fíbrové těsnění 3/4", 10 ks', 'FT-34', '', '1006', '', 'bal', '', 14.8, 45, 0, 0, 1, 0, 0, 21, 21.46, 25.9666, 'MAT', '', 'S'),
    (113, 1, 7, 'Hmoždinka 8x40 mm, 100 ks', 'HM-840', '', '1007', '', 'bal', '', 64, 45, 0, 0, 1, 0, 0, 21, 92.8, 112.288, 'MAT', '', 'S'),
    (114, 1, 7, 'Vrut do dřeva 5x50 mm, 100 ks', 'VR-550', '', '1008', '', 'bal', '', 96, 45, 0, 0, 1, 0, 0, 21, 139.2, 168.432, 'MAT', '', 'S'),
    (115, 1, 7, 'Objímka jednoduchá 16–20 mm', 'OB-1620', '', '1009', '', 'ks', '', 9.8, 45, 0, 0, 1, 0, 0, 21, 14.21, 17.1941, 'MAT', '', 'S'),
    (116, 1, 7, 'Objímka s gumou 1/2"', 'OBG-12', '', '1010', '', 'ks', '', 14.2, 45, 0, 0, 1, 0, 0, 21, 20.59, 24.9139, 'MAT', '', 'S'),
    (117, 1, 7, 'Závitová tyč M8, 1 m', 'ZT-M8', '', '1011', '', 'ks', '', 22.6, 45, 0, 0, 1, 0, 0, 21, 32.77, 39.6517, 'MAT', '', 'S'),
    (118, 1, 7, 'Montážní pěna 750 ml', 'MP-750', '', '1012', '', 'ks', '', 128, 45, 0, 0, 1, 0, 0, 21, 185.6, 224.576, 'MAT', '', 'S'),
    (119, 1, 7, 'Sanitární silikon bílý 310 ml', 'SIL-B', '', '1013', '', 'ks', '', 96, 45, 0, 0, 1, 0, 0, 21, 139.2, 168.432, 'MAT', '', 'S'),
    (120, 1, 7, 'Sanitární silikon transparentní 310 ml', 'SIL-T', '', '1014', '', 'ks', '', 96, 45, 0, 0, 1, 0, 0, 21, 139.2, 168.432, 'MAT', '', 'S'),
    (121, 1, 7, 'Lepidlo na PVC 125 ml', 'LEP-PVC', '', '1015', '', 'ks', '', 118, 45, 0, 0, 1, 0, 0, 21, 171.1, 207.031, 'MAT', '', 'S');

-- Práce a služby / # Nezařazeno #
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (122, 2, 8, 'Demontáž starého zařizovacího předmětu', 'DEM-01', '', '', '', 'ks', '', 200, 0, 0, 0, 0, 1, 0, 12, 350, 392, '', '', '');

-- Práce a služby / Montážní práce
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (123, 2, 9, 'Montáž umyvadla včetně sifonu', 'M-UM', '', '', '', 'ks', '', 520, 0, 0, 0, 0, 1, 0, 12, 850, 952, 'PRACE', '', ''),
    (124, 2, 9, 'Montáž závěsného WC včetně modulu', 'M-WCZ', '', '', '', 'ks', '', 1450, 0, 0, 0, 0, 1, 0, 12, 2400, 2688, 'PRACE', '', ''),
    (125, 2, 9, 'Montáž kombi WC', 'M-WCK', '', '', '', 'ks', '', 680, 0, 0, 0, 0, 1, 0, 12, 1100, 1232, 'PRACE', '', ''),
    (126, 2, 9, 'Montáž vany včetně sifonu', 'M-VA', '', '', '', 'ks', '', 1150, 0, 0, 0, 0, 1, 0, 12, 1900, 2128, 'PRACE', '', ''),
    (127, 2, 9, 'Montáž sprchového koutu', 'M-SK', '', '', '', 'ks', '', 1300, 0, 0, 0, 0, 1, 0, 12, 2200, 2464, 'PRACE', '', ''),
    (128, 2, 9, 'Montáž baterie umyvadlové nebo dřezové', 'M-BAT', '', '', '', 'ks', '', 260, 0, 0, 0, 0, 1, 0, 12, 450, 504, 'PRACE', '', ''),
    (129, 2, 9, 'Montáž sprchového žlabu', 'M-ZL', '', '', '', 'ks', '', 1700, 0, 0, 0, 0, 1, 0, 12, 2800, 3136, 'PRACE', '_BEZBAR_', ''),
    (130, 2, 9, 'Rozvod vody PPR, jeden bod', 'M-RV', '', '', '', 'bod', 'Bodem se rozumí jeden vývod studené nebo teplé vody.', 820, 0, 0, 0, 0, 1, 0, 12, 1350, 1512, 'PRACE', '', ''),
    (131, 2, 9, 'Rozvod kanalizace HT, jeden bod', 'M-RK', '', '', '', 'bod', '', 700, 0, 0, 0, 0, 1, 0, 12, 1150, 1288, 'PRACE', '', ''),
    (132, 2, 9, 'Montáž otopného tělesa', 'M-OT', '', '', '', 'ks', '', 560, 0, 0, 0, 0, 1, 0, 12, 950, 1064, 'PRACE', '', ''),
    (133, 2, 9, 'Výměna kotle včetně zapojení', 'M-KOT', '', '', '', 'ks', 'Bez revize plynového zařízení.', 3900, 0, 0, 0, 0, 1, 0, 12, 6500, 7280, 'PRACE', '', ''),
    (134, 2, 9, 'Montáž zásobníku teplé vody', 'M-ZAS', '', '', '', 'ks', '', 1550, 0, 0, 0, 0, 1, 0, 12, 2600, 2912, 'PRACE', '', ''),
    (135, 2, 9, 'Tlaková zkouška rozvodu vody', 'M-TZ', '', '', '', 'ks', '', 480, 0, 0, 0, 0, 1, 0, 12, 900, 1008, 'PRACE', '', ''),
    (136, 2, 9, 'Instalatérské práce, hodinová sazba', 'M-HOD', '', '', '', 'hod', '', 310, 0, 0, 0, 0, 1, 0, 12, 520, 582, 'PRACE', '', '');

-- Práce a služby / Servis a revize
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (137, 2, 10, 'Servisní prohlídka plynového kotle', 'S-PROH', '', '', '', 'ks', '', 780, 0, 0, 0, 0, 1, 0, 21, 1450, 1755, 'PRACE', '', ''),
    (138, 2, 10, 'Revize plynového zařízení s revizní zprávou', 'S-REV', '', '', '', 'ks', '', 1050, 0, 0, 0, 0, 1, 0, 21, 1900, 2299, 'PRACE', '', ''),
    (139, 2, 10, 'Čištění výměníku kotle', 'S-CIST', '', '', '', 'ks', '', 640, 0, 0, 0, 0, 1, 0, 21, 1200, 1452, 'PRACE', '', ''),
    (140, 2, 10, 'Napuštění a odvzdušnění topné soustavy', 'S-NAP', '', '', '', 'ks', '', 420, 0, 0, 0, 0, 1, 0, 21, 780, 944, 'PRACE', '', ''),
    (141, 2, 10, 'Proplach topné soustavy', 'S-PROP', '', '', '', 'ks', '', 1900, 0, 0, 0, 0, 1, 0, 21, 3400, 4114, 'PRACE', '', ''),
    (142, 2, 10, 'Výjezd technika k poruše', 'S-VYJ', '', '', '', 'ks', '', 350, 0, 0, 0, 0, 1, 0, 21, 650, 787, 'PRACE', '', ''),
    (143, 2, 10, 'Odstranění havárie, hodinová sazba', 'S-HAV', '', '', '', 'hod', '', 420, 0, 0, 0, 0, 1, 0, 21, 780, 944, 'PRACE', '', '');

-- Práce a služby / Doprava a ostatní
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (144, 2, 11, 'Doprava materiálu do 30 km', 'D-30', '', '', '', 'ks', '', 380, 0, 0, 0, 0, 1, 0, 21, 590, 714, 'PRACE', '', ''),
    (145, 2, 11, 'Doprava, každý další kilometr', 'D-KM', '', '', '', 'km', '', 11, 0, 0, 0, 0, 1, 0, 21, 16, 19, 'PRACE', '', ''),
    (146, 2, 11, 'Odvoz a likvidace suti', 'D-SUT', '', '', '', 'ks', '', 850, 0, 0, 0, 0, 1, 0, 21, 1200, 1452, 'PRACE', '', ''),
    (147, 2, 11, 'Vynáška materiálu do patra', 'D-PAT', '', '', '', 'patro', '', 90, 0, 0, 0, 0, 1, 0, 21, 150, 182, 'PRACE', '', '');

-- Výprodej / # Nezařazeno #
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (148, 3, 12, 'Vanová zástěna dvoudílná', 'VYP-VZ2', '', '', '', 'ks', '', 1480, 0, 0, 0, 0, 1, 1, 21, 1645, 1990, '', '', 'P');

-- Výprodej / Koupelnový nábytek
INSERT INTO Zasoby (ID, Sklad, Skupina, Popis, Katalog, BarCode, PLU, Zkratka, TextMJ, Poznamka, NakCena, Marze, Rabat, TypHodnoty, Prepocitat, Zaok, SDPH, SazbaDPH, PrCenaBDPH, PrCenaSDPH, CenSkupina, Identif, Dostupnost) VALUES
    (149, 3, 13, 'Skříňka pod umyvadlo 60 cm, bílý lesk', 'VYP-SK60', '', '', '', 'ks', '', 2980, 0, 0, 0, 0, 1, 1, 21, 3297, 3990, '', '', 'P'),
    (150, 3, 13, 'Skříňka pod umyvadlo 80 cm, dub', 'VYP-SK80', '', '', '', 'ks', '', 3640, 0, 0, 0, 0, 1, 1, 21, 3958, 4790, '', '', 'P'),
    (151, 3, 13, 'Zrcadlo s LED osvětlením 60x80 cm', 'VYP-ZR6080', '', '', '', 'ks', '', 1860, 0, 0, 0, 0, 1, 1, 21, 2058, 2490, '', '', 'P'),
    (152, 3, 13, 'Vysoká koupelnová skříňka 35 cm', 'VYP-VS35', '', '', '', 'ks', '', 2240, 0, 0, 0, 0, 1, 1, 21, 2471, 2990, '', '', 'N'),
    (153, 3, 13, 'Galerka se zrcadlem 60 cm', 'VYP-GAL60', '', '', '', 'ks', '', 1520, 0, 0, 0, 0, 1, 1, 21, 1645, 1990, '', '', 'X');

-- Columns every save of an item writes: empty level slots, no cost item, prices consistent.
UPDATE Zasoby SET
    CenHlad1 = COALESCE(CenHlad1, ''), PrCenaSDPH1 = COALESCE(PrCenaSDPH1, 0),
    PrCenaBDPH1 = COALESCE(PrCenaBDPH1, 0), SDPH1 = COALESCE(SDPH1, 0),
    CenHlad2 = '', PrCenaSDPH2 = 0, PrCenaBDPH2 = 0, SDPH2 = 0,
    CenHlad3 = '', PrCenaSDPH3 = 0, PrCenaBDPH3 = 0, SDPH3 = 0,
    Nakladova = 0, Chyba = 0, Obrazek = '';

-- ---------------------------------------------------------------------------------------------
-- Address book

INSERT INTO Adresar (ID, Nazev, Ulice, Psc, Misto, Stat, ICO, DIC, Telefon, Fax, Email, WWW, EANKod, CenHladina, Zprava, Poznamka) VALUES
    (1, 'Stavby Hrubeš & Kolář s.r.o.', 'Průmyslová 2215', '530 03', 'Pardubice', 'Česká republika', '61830278', 'CZ61830278', '+420 466 301 448', '', 'info@stavby-hk.example', 'www.stavby-hk.example', '', 'VO', '', 'Generální dodavatel bytových domů, odebírá materiál i montáže.'),
    (2, 'Bytové družstvo Jasanová', 'Jasanová 1402', '500 09', 'Hradec Králové', 'Česká republika', '24903152', '', '+420 495 771 206', '', 'predseda@bd-jasanova.example', '', '', '', '', 'Výměna stoupaček plánována na příští rok.'),
    (3, 'Penzion U Tří lip, Marcela Dvořáčková', 'Horní Staré Město 58', '541 02', 'Trutnov', 'Česká republika', '76028414', 'CZ76028414', '+420 499 813 360', '', 'recepce@penzion-trilipy.example', 'www.penzion-trilipy.example', '', '', '', ''),
    (4, 'Developerská skupina Orlice a.s.', 'Panská 71', '516 01', 'Rychnov nad Kněžnou', 'Česká republika', '48172637', 'CZ48172637', '+420 494 530 900', '', 'podatelna@ds-orlice.example', 'www.ds-orlice.example', '', 'VO', 'Fakturovat vždy na sídlo společnosti, dodací adresu uvádět podle objednávky.', 'Rámcová smlouva na koupelny v projektu Rezidence Na Výsluní.'),
    (5, 'Instalace Bartoň', 'Za Mlýnem 305', '551 01', 'Jaroměř', 'Česká republika', '88402170', '', '', '', 'milos.barton@instalace-barton.example', '', '', 'MONT', '', 'Subdodavatel montáží, odebírá za montážní ceny.'),
    (6, 'Hotel Skalní brána s.r.o.', 'Lázeňská 412', '549 57', 'Teplice nad Metují', 'Česká republika', '27391844', 'CZ27391844', '+420 491 582 100', '', 'hotel@skalni-brana.example', 'www.skalni-brana.example', '', '', '', ''),
    (7, 'Restaurace Na Rybníčku, Kopecký s.r.o.', 'Rybniční 9', '503 51', 'Chlumec nad Cidlinou', 'Česká republika', '05719384', 'CZ05719384', '+420 495 485 233', '', 'kopecky@na-rybnicku.example', '', '', '', '', ''),
    (8, 'Topení Vaněk & Šrámek s.r.o.', 'Nádražní 1670', '547 01', 'Náchod', 'Česká republika', '29607543', 'CZ29607543', '+420 491 426 310', '', 'objednavky@vanek-sramek.example', 'www.vanek-sramek.example', '', 'MONT', '', ''),
    (9, 'Realitní správa Šindelář s.r.o.', 'Gočárova třída 1094', '500 02', 'Hradec Králové', 'Česká republika', '08265732', 'CZ08265732', '+420 495 052 770', '', 'sprava@sindelar-reality.example', 'www.sindelar-reality.example', '', 'VO', '', 'Spravuje 14 domů v Hradci Králové, havárie hlásí dispečink.'),
    (10, 'Autoservis Holeček a syn', 'Opatovická 33', '503 41', 'Hradec Králové', 'Česká republika', '16548208', '', '+420 495 220 619', '', 'servis@holecek-auto.example', '', '', '', '', ''),
    (11, 'Zahradnictví Mráčková', 'U Skleníků 12', '506 01', 'Jičín', 'Česká republika', '70453198', '', '', '', 'zahradnictvi@mrackova.example', 'www.mrackova.example', '', '', '', 'Zájem o rozvod užitkové vody do skleníků.'),
    (12, 'Společenství vlastníků Družstevní 418', 'Družstevní 418', '537 01', 'Chrudim', 'Česká republika', '69381023', '', '', '', 'svj.druzstevni418@posta.example', '', '', '', '', ''),
    (13, 'Pekárna U Krupičků s.r.o.', 'Tyršova 256', '508 01', 'Hořice', 'Česká republika', '28154064', 'CZ28154064', '+420 493 622 148', '', 'pekarna@u-krupicku.example', 'www.u-krupicku.example', '', '', '', ''),
    (14, 'Ing. arch. Radek Pospíchal', 'Komenského 540', '500 03', 'Hradec Králové', 'Česká republika', '73692185', 'CZ73692185', '', '', 'atelier@pospichal-arch.example', 'www.pospichal-arch.example', '', '', '', 'Doporučuje nás klientům při rekonstrukcích koupelen.'),
    (15, 'Domov seniorů Slunný svah, o.p.s.', 'Lesní 1200', '544 01', 'Dvůr Králové nad Labem', 'Česká republika', '26479153', '', '+420 499 318 500', '', 'reditelka@slunny-svah.example', 'www.slunny-svah.example', '', '', '', 'Bezbariérové koupelny, veřejná zakázka malého rozsahu.');

-- Contacts: exactly one primary contact (Zobrazit) per company.
INSERT INTO Kontakty (CisloAdr, TitulPred, Jmeno, Prijmeni, TitulZa, Funkce, Telefon, Mobil, Email, Zobrazit) VALUES
    (1, 'Ing.', 'Tomáš', 'Kolář', '', 'jednatel', '+420 466 301 448', '+420 724 118 503', 'kolar@stavby-hk.example', 0),
    (1, '', 'Petra', 'Sýkorová', '', 'nákup', '+420 466 301 450', '+420 604 772 019', 'sykorova@stavby-hk.example', 1),
    (1, '', 'Jiří', 'Hrubeš', '', 'stavbyvedoucí', '', '+420 731 520 884', 'hrubes@stavby-hk.example', 0),
    (2, '', 'Milada', 'Černohorská', '', 'předsedkyně představenstva', '+420 495 771 206', '+420 608 240 117', 'predseda@bd-jasanova.example', 1),
    (3, '', 'Marcela', 'Dvořáčková', '', 'majitelka', '+420 499 813 360', '+420 736 905 211', 'recepce@penzion-trilipy.example', 1),
    (3, '', 'Luboš', 'Dvořáček', '', 'správce objektu', '', '+420 732 466 019', '', 0),
    (4, 'Ing.', 'Radka', 'Novotná', 'MBA', 'technická ředitelka', '+420 494 530 912', '+420 777 301 664', 'novotna@ds-orlice.example', 1),
    (4, '', 'Martin', 'Šafránek', '', 'projektový manažer', '+420 494 530 918', '+420 725 908 341', 'safranek@ds-orlice.example', 0),
    (5, '', 'Miloš', 'Bartoň', '', 'živnostník', '', '+420 603 417 952', 'milos.barton@instalace-barton.example', 1),
    (6, '', 'Roman', 'Matějíček', '', 'provozní ředitel', '+420 491 582 101', '+420 739 620 447', 'matejicek@skalni-brana.example', 1),
    (6, '', 'Jana', 'Kubištová', '', 'recepce', '+420 491 582 100', '', 'hotel@skalni-brana.example', 0),
    (7, '', 'Vladimír', 'Kopecký', '', 'jednatel', '+420 495 485 233', '+420 721 305 886', 'kopecky@na-rybnicku.example', 1),
    (8, '', 'Aleš', 'Vaněk', '', 'jednatel', '+420 491 426 310', '+420 605 118 274', 'vanek@vanek-sramek.example', 1),
    (8, '', 'David', 'Šrámek', '', 'technik', '', '+420 736 402 559', 'sramek@vanek-sramek.example', 0),
    (9, 'Mgr.', 'Lenka', 'Šindelářová', '', 'jednatelka', '+420 495 052 770', '+420 728 664 015', 'sindelarova@sindelar-reality.example', 0),
    (9, '', 'Ondřej', 'Pilný', '', 'technik správy', '+420 495 052 774', '+420 730 915 208', 'pilny@sindelar-reality.example', 1),
    (10, '', 'Pavel', 'Holeček', '', 'majitel', '+420 495 220 619', '+420 602 884 731', 'servis@holecek-auto.example', 1),
    (11, '', 'Hana', 'Mráčková', '', 'majitelka', '', '+420 737 550 164', 'zahradnictvi@mrackova.example', 1),
    (12, '', 'Karel', 'Beránek', '', 'předseda výboru', '', '+420 606 239 417', 'svj.druzstevni418@posta.example', 1),
    (12, 'Ing.', 'Zdeňka', 'Vrbová', '', 'členka výboru', '', '+420 777 862 530', '', 0),
    (13, '', 'Stanislav', 'Krupička', '', 'jednatel', '+420 493 622 148', '+420 608 731 492', 'pekarna@u-krupicku.example', 1),
    (14, 'Ing. arch.', 'Radek', 'Pospíchal', '', 'architekt', '', '+420 724 663 108', 'atelier@pospichal-arch.example', 1),
    (15, 'PhDr.', 'Eva', 'Hronková', 'Ph.D.', 'ředitelka', '+420 499 318 500', '+420 731 204 667', 'reditelka@slunny-svah.example', 1),
    (15, '', 'Josef', 'Machek', '', 'údržba', '+420 499 318 522', '+420 604 519 380', '', 0);
UPDATE Kontakty SET Ulice = '', PSC = '', Misto = '', Poznamka = '';

-- Row identities across installations: fixed GUIDs, one prefix per table.
UPDATE Sklady SET RepID = printf('{8C4E2A10-3B7F-4D21-A5E0-1000%08X}', ID);
UPDATE Skupiny SET RepID = printf('{8C4E2A10-3B7F-4D21-A5E0-2000%08X}', ID);
UPDATE Zasoby SET RepID = printf('{8C4E2A10-3B7F-4D21-A5E0-3000%08X}', ID);
UPDATE Adresar SET RepID = printf('{8C4E2A10-3B7F-4D21-A5E0-4000%08X}', ID);
UPDATE Kontakty SET RepID = printf('{8C4E2A10-3B7F-4D21-A5E0-5000%08X}', ID);

-- ---------------------------------------------------------------------------------------------
-- Offers. States: 0 rozpracovaná, 1 odeslaná, 2 korekce, 3 uzavřená, 4 bez reakce,
-- 5 zamítnutá, 6 stornovaná. Dates are relative to the day the template is built. The stored
-- totals are those of the items: Celkem and CelkemBDPH rounded to whole crowns (NabZaok 1),
-- Zisk = net total - purchase total, CelkemNC = purchase total.

-- NB00001: uzavřená; net 163656, with VAT 192791.2
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (1, 'NB00001', 'Koupelny BD Polní, 1. etapa', 'převodem', 'dodavatelem',
     date('now', '-75 days'), date('now', '-45 days'), date('now', '-60 days'),
     1, 'Stavby Hrubeš & Kolář s.r.o.', 'Průmyslová 2215', '530 03',
     'Pardubice', '61830278', 'CZ61830278', 'Sýkorová Petra',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Objednáno smlouvou o dílo, zálohová faktura uhrazena.',
     3, 21, 12, 1,
     192791, 163656, 43104.8, 120551.2,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (1, 2, 'Umyvadlo 60 cm s otvorem pro baterii', 'UM-60', '', '', '', '', 'ks', 70, 1, 5, 'VO', 1, 1, 21, 1480, 2297, 0, 2297, 4, 1898, 2297, 399, 7592, 9188, 1596, 418, 1672, 28.24, 22.02, 0, 0, ''),
    (1, 3, 'Umyvadlový sifon, chrom', 'SIF-UM', '', '', '', '', 'ks', 85, 1, 5, 'VO', 1, 1, 21, 540, 838, 0, 838, 4, 693, 838, 145, 2772, 3352, 580, 153, 612, 28.33, 22.08, 0, 0, ''),
    (1, 4, 'Umyvadlová baterie s výpustí, chrom', 'BU-110', '2004100010011', '', '', '', 'ks', 52, 1, 4, 'VO', 1, 1, 21, 1540, 2390, 0, 2390, 4, 1975, 2390, 415, 7900, 9560, 1660, 435, 1740, 28.25, 22.03, 0, 0, ''),
    (1, 5, 'Závěsné WC bez splachovacího okruhu', 'WC-ZR', '', '', '', '', 'ks', 73, 1, 5, 'VO', 1, 1, 21, 3450, 5354, 0, 5354, 4, 4425, 5354, 929, 17700, 21416, 3716, 975, 3900, 28.26, 22.03, 0, 0, '_NOVINKA_'),
    (1, 6, 'Předstěnový instalační modul pro WC', 'WC-MOD', '', '', '', '', 'ks', 76, 1, 5, 'VO', 1, 1, 21, 3260, 5059, 0, 5059, 4, 4181, 5059, 878, 16724, 20236, 3512, 921, 3684, 28.25, 22.03, 0, 0, ''),
    (1, 7, 'Ovládací tlačítko duální, bílé', 'WC-TL-B', '', '', '', '', 'ks', 77, 1, 5, 'VO', 1, 1, 21, 680, 1055, 0, 1055, 4, 872, 1055, 183, 3488, 4220, 732, 192, 768, 28.24, 22.02, 0, 0, ''),
    (1, 8, 'Sedátko WC s pozvolným sklápěním', 'WC-SED', '', '', '', '', 'ks', 74, 1, 5, 'VO', 1, 1, 21, 890, 1381, 0, 1381, 4, 1141, 1381, 240, 4564, 5524, 960, 251, 1004, 28.2, 22, 0, 0, ''),
    (1, 9, 'Vana akrylátová 170x75 cm', 'VA-17075', '', '', '', '', 'ks', 81, 1, 5, 'VO', 1, 1, 21, 4680, 7263, 0, 7263, 4, 6002, 7263, 1261, 24008, 29052, 5044, 1322, 5288, 28.25, 22.03, 0, 0, ''),
    (1, 10, 'Vanový sifon s napouštěním', 'SIF-VA', '', '', '', '', 'ks', 84, 1, 5, 'VO', 1, 1, 21, 1360, 2111, 0, 2111, 4, 1745, 2111, 366, 6980, 8444, 1464, 385, 1540, 28.31, 22.06, 0, 0, ''),
    (1, 11, 'Vanová baterie nástěnná 150 mm', 'BV-300', '2004100010042', '', '', '', 'ks', 55, 1, 4, 'VO', 1, 1, 21, 1690, 2623, 0, 2623, 4, 2168, 2623, 455, 8672, 10492, 1820, 478, 1912, 28.28, 22.05, 0, 0, ''),
    (1, 13, 'PPR trubka stabi 20x3,4 mm', 'PPR-S20', '', '', 'S20', '', 'm', 8, 1, 2, 'VO', 2, 0, 21, 46.5, 55.7, 0, 55.7, 48, 55.7, 67.4, 11.7, 2673.6, 3235.2, 561.6, 9.2, 441.6, 19.78, 16.52, 0, 0, ''),
    (1, 14, 'PPR koleno 90° 20 mm', 'PPR-K90-20', '', '', '', '', 'ks', 10, 1, 2, 'VO', 2, 0, 21, 4.6, 5.5, 0, 5.5, 40, 5.5, 6.7, 1.2, 220, 268, 48, 0.9, 36, 19.57, 16.36, 0, 0, ''),
    (1, 15, 'PPR T-kus 20 mm', 'PPR-T-20', '', '', '', '', 'ks', 13, 1, 2, 'VO', 2, 0, 21, 5.8, 6.9, 0, 6.9, 16, 6.9, 8.3, 1.4, 110.4, 132.8, 22.4, 1.1, 17.6, 18.97, 15.94, 0, 0, ''),
    (1, 16, 'PPR nástěnný komplet 20x1/2"', 'PPR-NK-20', '', '', '', 'Sada dvou nástěnek s montážní deskou.', 'ks', 19, 1, 2, 'VO', 2, 0, 21, 89, 106.4, 0, 106.4, 8, 106.4, 128.7, 22.3, 851.2, 1029.6, 178.4, 17.4, 139.2, 19.55, 16.35, 0, 0, ''),
    (1, 17, 'Kanalizační trubka HT 50x1000 mm', 'HT-T50-1000', '', '', '', '', 'ks', 22, 1, 2, 'VO', 2, 0, 21, 61.4, 73.4, 0, 73.4, 12, 73.4, 88.8, 15.4, 880.8, 1065.6, 184.8, 12, 144, 19.54, 16.35, 0, 0, ''),
    (1, 18, 'Koleno HT 50/45°', 'HT-K50-45', '', '', '', '', 'ks', 24, 1, 2, 'VO', 2, 0, 21, 19.6, 23.5, 0, 23.5, 16, 23.5, 28.4, 4.9, 376, 454.4, 78.4, 3.9, 62.4, 19.9, 16.6, 0, 0, ''),
    (1, 20, 'Montáž umyvadla včetně sifonu', 'M-UM', '', '', '', '', 'ks', 123, 2, 9, 'VO', 2, 0, 12, 520, 782, 0, 782, 4, 782, 875.8, 93.8, 3128, 3503.2, 375.2, 262, 1048, 50.38, 33.5, 0, 0, ''),
    (1, 21, 'Montáž závěsného WC včetně modulu', 'M-WCZ', '', '', '', '', 'ks', 124, 2, 9, 'VO', 2, 0, 12, 1450, 2208, 0, 2208, 4, 2208, 2473, 265, 8832, 9892, 1060, 758, 3032, 52.28, 34.33, 0, 0, ''),
    (1, 22, 'Montáž vany včetně sifonu', 'M-VA', '', '', '', '', 'ks', 126, 2, 9, 'VO', 2, 0, 12, 1150, 1748, 0, 1748, 4, 1748, 1957.8, 209.8, 6992, 7831.2, 839.2, 598, 2392, 52, 34.21, 0, 0, ''),
    (1, 23, 'Montáž baterie umyvadlové nebo dřezové', 'M-BAT', '', '', '', '', 'ks', 128, 2, 9, 'VO', 2, 0, 12, 260, 414, 0, 414, 8, 414, 463.7, 49.7, 3312, 3709.6, 397.6, 154, 1232, 59.23, 37.2, 0, 0, ''),
    (1, 24, 'Rozvod vody PPR, jeden bod', 'M-RV', '', '', '', 'Bodem se rozumí jeden vývod studené nebo teplé vody.', 'bod', 130, 2, 9, 'VO', 2, 0, 12, 820, 1242, 0, 1242, 16, 1242, 1391, 149, 19872, 22256, 2384, 422, 6752, 51.46, 33.98, 0, 0, ''),
    (1, 25, 'Rozvod kanalizace HT, jeden bod', 'M-RK', '', '', '', '', 'bod', 131, 2, 9, 'VO', 2, 0, 12, 700, 1058, 0, 1058, 12, 1058, 1185, 127, 12696, 14220, 1524, 358, 4296, 51.14, 33.84, 0, 0, ''),
    (1, 26, 'Tlaková zkouška rozvodu vody', 'M-TZ', '', '', '', '', 'ks', 135, 2, 9, 'VO', 2, 0, 12, 480, 828, 0, 828, 4, 828, 927.4, 99.4, 3312, 3709.6, 397.6, 348, 1392, 72.5, 42.03, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (1, 1, 'Zařizovací předměty', '', 1, 0),
    (1, 12, 'Rozvody vody a kanalizace', '', 1, 0),
    (1, 19, 'Montážní práce', '', 1, 0),
    (1, 27, 'Termín realizace do 6 týdnů od podpisu smlouvy.', '', 0, 1);

-- NB00002: bez reakce; net 58011, with VAT 69231
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (2, 'NB00002', 'Rekonstrukce koupelen pokojů 3 a 4', 'převodem', 'dodavatelem',
     date('now', '-50 days'), date('now', '-20 days'), date('now', '-5 days'),
     3, 'Penzion U Tří lip, Marcela Dvořáčková', 'Horní Staré Město 58', '541 02',
     'Trutnov', '76028414', 'CZ76028414', 'Dvořáčková Marcela',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Paní Dvořáčková se po odeslání nabídky již neozvala.',
     4, 21, 12, 1,
     69231, 58011, 16681, 41330,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (2, 2, 'Sprchový kout čtvrtkruh 90x90 cm', 'SK-9090', '', '', '', '', 'ks', 68, 1, 4, '', 1, 1, 21, 6480, 10585, 0, 10585, 1, 8747, 10585, 1838, 8747, 10585, 1838, 2267, 2267, 34.98, 25.92, 0, 0, ''),
    (2, 3, 'Sprchová vanička 90x90 cm, litý mramor', 'SV-9090', '', '', '', '', 'ks', 67, 1, 4, '', 1, 1, 21, 3120, 5097, 0, 5097, 1, 4212, 5097, 885, 4212, 5097, 885, 1092, 1092, 35, 25.93, 0, 0, '_BEZBAR_'),
    (2, 4, 'Termostatická sprchová baterie', 'BS-410T', '', '', '', '', 'ks', 57, 1, 4, '', 1, 1, 21, 2980, 4868, 0, 4868, 1, 4023, 4868, 845, 4023, 4868, 845, 1043, 1043, 35, 25.93, 0, 0, '_ECO_'),
    (2, 5, 'Sprchový set s tyčí 70 cm', 'SS-70', '', '', '', '', 'set', 59, 1, 4, '', 1, 1, 21, 890, 1454, 0, 1454, 1, 1202, 1454, 252, 1202, 1454, 252, 312, 312, 35.06, 25.96, 0, 0, ''),
    (2, 6, 'Umyvadlo 55 cm, bílé', 'UM-55', '', '', '', '', 'ks', 69, 1, 5, '', 1, 1, 21, 1290, 2108, 0, 2108, 1, 1742, 2108, 366, 1742, 2108, 366, 452, 452, 35.04, 25.95, 0, 0, ''),
    (2, 7, 'Umyvadlová baterie stojánková, chrom', 'BU-100', '2004100010004', '', '', '', 'ks', 51, 1, 4, '', 1, 1, 21, 1180, 1928, 0, 1928, 1, 1593, 1928, 335, 1593, 1928, 335, 413, 413, 35, 25.93, 0, 0, ''),
    (2, 8, 'Kombi WC s nádržkou, vodorovný odpad', 'WC-KOMBI', '', '', '', '', 'ks', 75, 1, 5, '', 1, 1, 21, 3980, 6501, 0, 6501, 1, 5372, 6501, 1129, 5372, 6501, 1129, 1392, 1392, 34.97, 25.91, 0, 0, ''),
    (2, 10, 'Sprchový kout čtvrtkruh 90x90 cm', 'SK-9090', '', '', '', '', 'ks', 68, 1, 4, '', 1, 1, 21, 6480, 10585, 0, 10585, 1, 8747, 10585, 1838, 8747, 10585, 1838, 2267, 2267, 34.98, 25.92, 0, 0, ''),
    (2, 11, 'Sprchová vanička 90x90 cm, litý mramor', 'SV-9090', '', '', '', '', 'ks', 67, 1, 4, '', 1, 1, 21, 3120, 5097, 0, 5097, 1, 4212, 5097, 885, 4212, 5097, 885, 1092, 1092, 35, 25.93, 0, 0, '_BEZBAR_'),
    (2, 12, 'Sprchová baterie nástěnná 150 mm', 'BS-400', '2004100010059', '', '', '', 'ks', 56, 1, 4, '', 1, 1, 21, 1240, 2026, 0, 2026, 1, 1674, 2026, 352, 1674, 2026, 352, 434, 434, 35, 25.93, 0, 0, ''),
    (2, 13, 'Sprchový set s tyčí 70 cm', 'SS-70', '', '', '', '', 'set', 59, 1, 4, '', 1, 1, 21, 890, 1454, 0, 1454, 1, 1202, 1454, 252, 1202, 1454, 252, 312, 312, 35.06, 25.96, 0, 0, ''),
    (2, 14, 'Umyvadlo 55 cm, bílé', 'UM-55', '', '', '', '', 'ks', 69, 1, 5, '', 1, 1, 21, 1290, 2108, 0, 2108, 1, 1742, 2108, 366, 1742, 2108, 366, 452, 452, 35.04, 25.95, 0, 0, ''),
    (2, 15, 'Umyvadlová baterie stojánková, chrom', 'BU-100', '2004100010004', '', '', '', 'ks', 51, 1, 4, '', 1, 1, 21, 1180, 1928, 0, 1928, 1, 1593, 1928, 335, 1593, 1928, 335, 413, 413, 35, 25.93, 0, 0, ''),
    (2, 17, 'Demontáž starého zařizovacího předmětu', 'DEM-01', '', '', '', '', 'ks', 122, 2, 8, '', 1, 0, 12, 200, 350, 0, 350, 5, 350, 392, 42, 1750, 1960, 210, 150, 750, 75, 42.86, 0, 0, ''),
    (2, 18, 'Montáž sprchového koutu', 'M-SK', '', '', '', '', 'ks', 127, 2, 9, '', 1, 0, 12, 1300, 2200, 0, 2200, 2, 2200, 2464, 264, 4400, 4928, 528, 900, 1800, 69.23, 40.91, 0, 0, ''),
    (2, 19, 'Montáž umyvadla včetně sifonu', 'M-UM', '', '', '', '', 'ks', 123, 2, 9, '', 1, 0, 12, 520, 850, 0, 850, 2, 850, 952, 102, 1700, 1904, 204, 330, 660, 63.46, 38.82, 0, 0, ''),
    (2, 20, 'Montáž kombi WC', 'M-WCK', '', '', '', '', 'ks', 125, 2, 9, '', 1, 0, 12, 680, 1100, 0, 1100, 1, 1100, 1232, 132, 1100, 1232, 132, 420, 420, 61.76, 38.18, 0, 0, ''),
    (2, 21, 'Montáž baterie umyvadlové nebo dřezové', 'M-BAT', '', '', '', '', 'ks', 128, 2, 9, '', 1, 0, 12, 260, 450, 0, 450, 4, 450, 504, 54, 1800, 2016, 216, 190, 760, 73.08, 42.22, 0, 0, ''),
    (2, 22, 'Odvoz a likvidace suti', 'D-SUT', '', '', '', '', 'ks', 146, 2, 11, '', 1, 0, 21, 850, 1200, 0, 1200, 1, 1200, 1452, 252, 1200, 1452, 252, 350, 350, 41.18, 29.17, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (2, 1, 'Pokoj 3', '', 1, 0),
    (2, 9, 'Pokoj 4', '', 1, 0),
    (2, 16, 'Práce', '', 1, 0),
    (2, 23, 'Obklady a dlažby nejsou součástí nabídky.', '', 0, 1);

-- NB00003: odeslaná; net 75158, with VAT 90012
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (3, 'NB00003', 'Výměna baterií a sprch, 2. patro', 'převodem', 'dodavatelem',
     date('now', '-33 days'), date('now', '-3 days'), NULL,
     6, 'Hotel Skalní brána s.r.o.', 'Lázeňská 412', '549 57',
     'Teplice nad Metují', '27391844', 'CZ27391844', 'Matějíček Roman',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Na materiál poskytnuta sleva 5 %, sprchový sloup bez slevy.',
     1, 21, 12, 1,
     90012, 75158, 18842, 56316,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (3, 3, 'Termostatická sprchová baterie', 'BS-410T', '', '', '', '', 'ks', 57, 1, 4, '', 1, 1, 21, 2980, 4868, 5, 4625, 8, 3822, 4625, 803, 30576, 37000, 6424, 842, 6736, 35, 25.93, 0, 0, '_ECO_'),
    (3, 4, 'Sprchový set s tyčí 70 cm', 'SS-70', '', '', '', '', 'set', 59, 1, 4, '', 1, 1, 21, 890, 1454, 5, 1381, 8, 1141, 1381, 240, 9128, 11048, 1920, 251, 2008, 35.06, 25.96, 0, 0, ''),
    (3, 5, 'Umyvadlová baterie s výpustí, chrom', 'BU-110', '2004100010011', '', '', '', 'ks', 52, 1, 4, '', 1, 1, 21, 1540, 2516, 5, 2390, 8, 1975, 2390, 415, 15800, 19120, 3320, 435, 3480, 35, 25.93, 0, 0, ''),
    (3, 6, 'Rohový ventil 1/2"x3/8" s filtrem', 'RV-1238-F', '', '', '', '', 'ks', 34, 1, 3, '', 1, 0, 21, 96, 127, 5, 121, 16, 121, 146, 25, 1936, 2336, 400, 25, 400, 32.29, 24.41, 0, 0, ''),
    (3, 7, 'Sprchový sloup s termostatem', 'SSL-T', '', '', '', '', 'ks', 60, 1, 4, '', 1, 1, 21, 5480, 8952, 0, 8952, 1, 7398, 8952, 1554, 7398, 8952, 1554, 1918, 1918, 35, 25.93, 0, 1, '_NOVINKA__ECO_'),
    (3, 9, 'Montáž baterie umyvadlové nebo dřezové', 'M-BAT', '', '', '', '', 'ks', 128, 2, 9, '', 1, 0, 12, 260, 450, 0, 450, 16, 450, 504, 54, 7200, 8064, 864, 190, 3040, 73.08, 42.22, 0, 0, ''),
    (3, 10, 'Instalatérské práce, hodinová sazba', 'M-HOD', '', '', '', '', 'hod', 136, 2, 9, '', 1, 0, 12, 310, 520, 0, 520, 6, 520, 582, 62, 3120, 3492, 372, 210, 1260, 67.74, 40.38, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (3, 1, 'Nabídka pro 8 hotelových pokojů ve 2. patře', 'Výměna proběhne po patrech, vždy nejvýše 4 pokoje najednou.', 0, 1),
    (3, 2, 'Materiál', '', 1, 0),
    (3, 8, 'Práce', '', 1, 0);

-- NB00004: rozpracovaná; net 101684, with VAT 121939
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (4, 'NB00004', 'Výměna kotle a otopných těles', 'hotově', 'vlastní',
     date('now', '-4 days'), date('now', '+26 days'), NULL,
     13, 'Pekárna U Krupičků s.r.o.', 'Tyršova 256', '508 01',
     'Hořice', '28154064', 'CZ28154064', 'Krupička Stanislav',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Doprava materiálu je nákladová položka, v nabídce se netiskne.',
     0, 21, 12, 1,
     121939, 101684, 23754, 77930,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (4, 2, 'Kondenzační plynový kotel 24 kW', 'KOT-K24', '', '', '', 'Cena bez odkouření a regulace.', 'ks', 87, 1, 6, '', 1, 0, 21, 38900, 47439, 0, 47439, 1, 47439, 57401, 9962, 47439, 57401, 9962, 8539, 8539, 21.95, 18, 0, 0, '_ECO__ZARUKA5_'),
    (4, 3, 'Koaxiální odkouření 60/100, sada', 'ODK-60100', '', '', '', '', 'sada', 104, 1, 6, '', 1, 0, 21, 1940, 2483, 0, 2483, 1, 2483, 3004, 521, 2483, 3004, 521, 543, 543, 27.99, 21.87, 0, 0, ''),
    (4, 4, 'Expanzní nádoba pro topení 18 l', 'EXP-T18', '', '', '', '', 'ks', 98, 1, 6, '', 1, 0, 21, 980, 1254, 0, 1254, 1, 1254, 1517, 263, 1254, 1517, 263, 274, 274, 27.96, 21.85, 0, 0, ''),
    (4, 5, 'Bezdrátový pokojový termostat', 'PT-RF', '', '', '', '', 'ks', 101, 1, 6, '', 1, 0, 21, 2620, 3354, 0, 3354, 1, 3354, 4058, 704, 3354, 4058, 704, 734, 734, 28.02, 21.88, 0, 0, '_NOVINKA_'),
    (4, 6, 'Inhibitor do topné soustavy 1 l', 'INH-1', '', '', '', '', 'ks', 105, 1, 6, '', 1, 0, 21, 412, 527, 0, 527, 2, 527, 638, 111, 1054, 1276, 222, 115, 230, 27.91, 21.82, 0, 0, ''),
    (4, 8, 'Deskové otopné těleso 22/600/1000', 'DT-22-6-10', '', '', '', '', 'ks', 90, 1, 6, '', 1, 0, 21, 2960, 3789, 0, 3789, 4, 3789, 4585, 796, 15156, 18340, 3184, 829, 3316, 28.01, 21.88, 0, 0, ''),
    (4, 9, 'Deskové otopné těleso 22/600/800', 'DT-22-6-8', '', '', '', '', 'ks', 89, 1, 6, '', 1, 0, 21, 2480, 3174, 0, 3174, 2, 3174, 3841, 667, 6348, 7682, 1334, 694, 1388, 27.98, 21.87, 0, 0, ''),
    (4, 10, 'Termostatický ventil přímý 1/2"', 'TV-P12', '', '', '', '', 'ks', 95, 1, 6, '', 1, 0, 21, 264, 338, 0, 338, 6, 338, 409, 71, 2028, 2454, 426, 74, 444, 28.03, 21.89, 0, 0, ''),
    (4, 11, 'Termostatická hlavice', 'TH-01', '', '', '', '', 'ks', 94, 1, 6, '', 1, 0, 21, 286, 366, 0, 366, 6, 366, 443, 77, 2196, 2658, 462, 80, 480, 27.97, 21.86, 0, 0, ''),
    (4, 12, 'Radiátorové šroubení rohové 1/2"', 'RS-R12', '', '', '', '', 'ks', 96, 1, 6, '', 1, 0, 21, 198, 253, 0, 253, 6, 253, 306, 53, 1518, 1836, 318, 55, 330, 27.78, 21.74, 0, 0, ''),
    (4, 13, 'Konzola pro deskové těleso', 'KON-DT', '', '', '', '', 'ks', 106, 1, 6, '', 1, 0, 21, 64, 82, 0, 82, 12, 82, 99, 17, 984, 1188, 204, 18, 216, 28.13, 21.95, 0, 0, ''),
    (4, 15, 'Výměna kotle včetně zapojení', 'M-KOT', '', '', '', 'Bez revize plynového zařízení.', 'ks', 133, 2, 9, '', 1, 0, 12, 3900, 6500, 0, 6500, 1, 6500, 7280, 780, 6500, 7280, 780, 2600, 2600, 66.67, 40, 0, 0, ''),
    (4, 16, 'Montáž otopného tělesa', 'M-OT', '', '', '', '', 'ks', 132, 2, 9, '', 1, 0, 12, 560, 950, 0, 950, 6, 950, 1064, 114, 5700, 6384, 684, 390, 2340, 69.64, 41.05, 0, 0, ''),
    (4, 17, 'Napuštění a odvzdušnění topné soustavy', 'S-NAP', '', '', '', '', 'ks', 140, 2, 10, '', 1, 0, 21, 420, 780, 0, 780, 1, 780, 944, 164, 780, 944, 164, 360, 360, 85.71, 46.15, 0, 0, ''),
    (4, 18, 'Revize plynového zařízení s revizní zprávou', 'S-REV', '', '', '', '', 'ks', 138, 2, 10, '', 1, 0, 21, 1050, 1900, 0, 1900, 1, 1900, 2299, 399, 1900, 2299, 399, 850, 850, 80.95, 44.74, 0, 0, ''),
    (4, 19, 'Úprava přívodu plynu ke kotli', '', '', '', '', '', 'kpl', 0, 0, 0, '', 1, 0, 21, 1500, 2400, 0, 2400, 1, 2400, 2904, 504, 2400, 2904, 504, 900, 900, 60, 37.5, 0, 0, ''),
    (4, 20, 'Doprava materiálu do 30 km', 'D-30', '', '', '', '', 'ks', 144, 2, 11, '', 1, 0, 21, 380, 590, 0, 590, 1, 590, 714, 124, 590, 714, 124, 210, 210, 55.26, 35.59, 1, 1, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (4, 1, 'Zdroj tepla', 'Stávající kotel bude demontován a ekologicky zlikvidován.', 1, 0),
    (4, 7, 'Otopná tělesa', '', 1, 0),
    (4, 14, 'Práce', '', 1, 0);

-- NB00005: korekce; net 31000, with VAT 37518
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (5, 'NB00005', 'Otopná tělesa RD Běloves', 'převodem', 'odběr u dodavatele',
     date('now', '-12 days'), date('now', '+18 days'), NULL,
     8, 'Topení Vaněk & Šrámek s.r.o.', 'Nádražní 1670', '547 01',
     'Náchod', '29607543', 'CZ29607543', 'Vaněk Aleš',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Korekce: zákazník chce tělesa 22/600/1000 místo 22/600/1200.',
     2, 21, 12, 1,
     37518, 31000, 3724, 27276,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (5, 1, 'Deskové otopné těleso 22/600/1000', 'DT-22-6-10', '', '', '', '', 'ks', 90, 1, 6, 'MONT', 1, 0, 21, 2960, 3404, 0, 3404, 6, 3404, 4119, 715, 20424, 24714, 4290, 444, 2664, 15, 13.04, 0, 0, ''),
    (5, 2, 'Termostatický ventil přímý 1/2"', 'TV-P12', '', '', '', '', 'ks', 95, 1, 6, 'MONT', 1, 0, 21, 264, 304, 0, 304, 6, 304, 368, 64, 1824, 2208, 384, 40, 240, 15.15, 13.16, 0, 0, ''),
    (5, 3, 'Termostatická hlavice', 'TH-01', '', '', '', '', 'ks', 94, 1, 6, 'MONT', 1, 0, 21, 286, 329, 0, 329, 6, 329, 398, 69, 1974, 2388, 414, 43, 258, 15.03, 13.07, 0, 0, ''),
    (5, 4, 'Radiátorové šroubení rohové 1/2"', 'RS-R12', '', '', '', '', 'ks', 96, 1, 6, 'MONT', 1, 0, 21, 198, 228, 0, 228, 6, 228, 276, 48, 1368, 1656, 288, 30, 180, 15.15, 13.16, 0, 0, ''),
    (5, 5, 'Konzola pro deskové těleso', 'KON-DT', '', '', '', '', 'ks', 106, 1, 6, 'MONT', 1, 0, 21, 64, 74, 0, 74, 12, 74, 90, 16, 888, 1080, 192, 10, 120, 15.63, 13.51, 0, 0, ''),
    (5, 6, 'Oběhové čerpadlo 25-60, 180 mm', 'CER-2560', '', '', '', '', 'ks', 97, 1, 6, 'MONT', 1, 0, 21, 3280, 3772, 10, 3395, 1, 3395, 4108, 713, 3395, 4108, 713, 115, 115, 15, 13.04, 0, 0, '_ECO_'),
    (5, 7, 'Expanzní nádoba pro topení 18 l', 'EXP-T18', '', '', '', '', 'ks', 98, 1, 6, 'MONT', 1, 0, 21, 980, 1127, 0, 1127, 1, 1127, 1364, 237, 1127, 1364, 237, 147, 147, 15, 13.04, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (5, 8, 'Materiál připravíme k odběru do 3 pracovních dnů.', '', 0, 1);

-- NB00006: zamítnutá; net 23235.6, with VAT 27007.6
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (6, 'NB00006', 'Rozvod užitkové vody do skleníků', 'převodem', 'dodavatelem',
     date('now', '-40 days'), date('now', '-10 days'), date('now', '-25 days'),
     11, 'Zahradnictví Mráčková', 'U Skleníků 12', '506 01',
     'Jičín', '70453198', '', 'Mráčková Hana',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Zákaznice zvolila levnější řešení z hadic.',
     5, 21, 12, 1,
     27008, 23236, 7499.2, 15736.4,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (6, 2, 'PPR trubka PN20 32x5,4 mm', 'PPR-T32-PN20', '', '', 'T32', '', 'm', 7, 1, 2, '', 2, 0, 21, 71.2, 92.6, 0, 92.6, 60, 92.6, 112, 19.4, 5556, 6720, 1164, 21.4, 1284, 30.06, 23.11, 0, 0, ''),
    (6, 3, 'PPR trubka PN20 25x4,2 mm', 'PPR-T25-PN20', '', '', 'T25', '', 'm', 6, 1, 2, '', 2, 0, 21, 43.9, 57.1, 0, 57.1, 36, 57.1, 69.1, 12, 2055.6, 2487.6, 432, 13.2, 475.2, 30.07, 23.12, 0, 0, ''),
    (6, 4, 'Kulový kohout 1" s motýlem', 'KK-1-M', '', '', 'KK1', '', 'ks', 33, 1, 3, '', 1, 0, 21, 264, 348, 0, 348, 2, 348, 421, 73, 696, 842, 146, 84, 168, 31.82, 24.14, 0, 0, ''),
    (6, 5, 'Kulový kohout 3/4" s páčkou', 'KK-34-P', '', '', 'KK34', '', 'ks', 32, 1, 3, '', 1, 0, 21, 176, 232, 0, 232, 6, 232, 281, 49, 1392, 1686, 294, 56, 336, 31.82, 24.14, 0, 0, ''),
    (6, 6, 'Filtr mechanický 3/4"', 'FM-34', '', '', '', '', 'ks', 38, 1, 3, '', 1, 0, 21, 164, 216, 0, 216, 1, 216, 261, 45, 216, 261, 45, 52, 52, 31.71, 24.07, 0, 0, ''),
    (6, 7, 'Vodoměr na studenou vodu 1/2" Qn 1,5', 'VOD-SV-12', '', '', '', '', 'ks', 42, 1, 3, '', 1, 0, 21, 356, 470, 0, 470, 1, 470, 569, 99, 470, 569, 99, 114, 114, 32.02, 24.26, 0, 0, ''),
    (6, 9, 'Rozvod vody PPR, jeden bod', 'M-RV', '', '', '', 'Bodem se rozumí jeden vývod studené nebo teplé vody.', 'bod', 130, 2, 9, '', 1, 0, 12, 820, 1350, 0, 1350, 6, 1350, 1512, 162, 8100, 9072, 972, 530, 3180, 64.63, 39.26, 0, 0, ''),
    (6, 10, 'Instalatérské práce, hodinová sazba', 'M-HOD', '', '', '', '', 'hod', 136, 2, 9, '', 1, 0, 12, 310, 520, 0, 520, 8, 520, 582, 62, 4160, 4656, 496, 210, 1680, 67.74, 40.38, 0, 0, ''),
    (6, 11, 'Doprava materiálu do 30 km', 'D-30', '', '', '', '', 'ks', 144, 2, 11, '', 1, 0, 21, 380, 590, 0, 590, 1, 590, 714, 124, 590, 714, 124, 210, 210, 55.26, 35.59, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (6, 1, 'Materiál', '', 1, 0),
    (6, 8, 'Práce a doprava', '', 1, 0);

-- NB00007: stornovaná; net 25022, with VAT 29653
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (7, 'NB00007', 'Vzorová koupelna, Rezidence Na Výsluní', 'převodem', 'dodavatelem',
     date('now', '-90 days'), date('now', '-60 days'), date('now', '-80 days'),
     4, 'Developerská skupina Orlice a.s.', 'Panská 71', '516 01',
     'Rychnov nad Kněžnou', '48172637', 'CZ48172637', 'Ing. Novotná Radka MBA',
     'Cenová nabídka',
     '<p>Vážení,</p><p>děkujeme za Vaši poptávku. Na základě prohlídky místa realizace Vám nabízíme dodávku materiálu a montáž v následujícím rozsahu:</p>',
     '<p>Ceny platí při objednání celého rozsahu nabídky. Termín zahájení prací dohodneme po potvrzení objednávky, na provedené práce poskytujeme záruku 24 měsíců.</p><p>S pozdravem<br />Vondráček &amp; Liška, instalace s.r.o.</p>',
     'Stornováno, projekt vzorové koupelny zrušen investorem.',
     6, 21, 12, 1,
     29653, 25022, 3722, 21300,
     0, 'AKCE', 0, 0, '', 1);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (7, 2, 'Sprchový žlab 800 mm, nerez', 'ZL-800', '', '', '', '', 'ks', 66, 1, 4, 'AKCE', 1, 1, 21, 2340, 2990, 0, 2990, 1, 2471, 2990, 519, 2471, 2990, 519, 131, 131, 5.6, 5.3, 0, 0, '_BEZBAR_'),
    (7, 3, 'Termostatická sprchová baterie', 'BS-410T', '', '', '', '', 'ks', 57, 1, 4, 'AKCE', 1, 1, 21, 2980, 3790, 0, 3790, 1, 3132, 3790, 658, 3132, 3790, 658, 152, 152, 5.1, 4.85, 0, 0, '_ECO_'),
    (7, 4, 'Hlavová sprcha 250 mm, nerez', 'HS-250', '', '', '', '', 'ks', 61, 1, 4, 'AKCE', 1, 1, 21, 1160, 1490, 0, 1490, 1, 1231, 1490, 259, 1231, 1490, 259, 71, 71, 6.12, 5.77, 0, 0, ''),
    (7, 5, 'Ruční sprcha se třemi funkcemi', 'RS-3F', '', '', '', '', 'ks', 62, 1, 4, 'AKCE', 1, 1, 21, 310, 390, 0, 390, 1, 322, 390, 68, 322, 390, 68, 12, 12, 3.87, 3.73, 0, 0, ''),
    (7, 6, 'Umyvadlo 55 cm, bílé', 'UM-55', '', '', '', '', 'ks', 69, 1, 5, 'AKCE', 1, 1, 21, 1290, 1690, 0, 1690, 1, 1397, 1690, 293, 1397, 1690, 293, 107, 107, 8.29, 7.66, 0, 0, ''),
    (7, 7, 'Umyvadlová baterie stojánková, chrom', 'BU-100', '2004100010004', '', '', '', 'ks', 51, 1, 4, 'AKCE', 1, 1, 21, 1180, 1490, 0, 1490, 1, 1231, 1490, 259, 1231, 1490, 259, 51, 51, 4.32, 4.14, 0, 0, ''),
    (7, 8, 'Závěsné WC bez splachovacího okruhu', 'WC-ZR', '', '', '', '', 'ks', 73, 1, 5, 'AKCE', 1, 1, 21, 3450, 4390, 0, 4390, 1, 3628, 4390, 762, 3628, 4390, 762, 178, 178, 5.16, 4.91, 0, 0, '_NOVINKA_'),
    (7, 9, 'Předstěnový instalační modul pro WC', 'WC-MOD', '', '', '', '', 'ks', 76, 1, 5, 'AKCE', 1, 1, 21, 3260, 4190, 0, 4190, 1, 3463, 4190, 727, 3463, 4190, 727, 203, 203, 6.23, 5.86, 0, 0, ''),
    (7, 10, 'Ovládací tlačítko duální, chrom', 'WC-TL-C', '', '', '', '', 'ks', 78, 1, 5, 'AKCE', 1, 1, 21, 1140, 1449, 0, 1449, 1, 1197, 1449, 252, 1197, 1449, 252, 57, 57, 5, 4.76, 0, 0, ''),
    (7, 12, 'Montáž sprchového žlabu', 'M-ZL', '', '', '', '', 'ks', 129, 2, 9, '', 1, 0, 12, 1700, 2800, 0, 2800, 1, 2800, 3136, 336, 2800, 3136, 336, 1100, 1100, 64.71, 39.29, 0, 0, '_BEZBAR_'),
    (7, 13, 'Montáž závěsného WC včetně modulu', 'M-WCZ', '', '', '', '', 'ks', 124, 2, 9, '', 1, 0, 12, 1450, 2400, 0, 2400, 1, 2400, 2688, 288, 2400, 2688, 288, 950, 950, 65.52, 39.58, 0, 0, ''),
    (7, 14, 'Montáž umyvadla včetně sifonu', 'M-UM', '', '', '', '', 'ks', 123, 2, 9, '', 1, 0, 12, 520, 850, 0, 850, 1, 850, 952, 102, 850, 952, 102, 330, 330, 63.46, 38.82, 0, 0, ''),
    (7, 15, 'Montáž baterie umyvadlové nebo dřezové', 'M-BAT', '', '', '', '', 'ks', 128, 2, 9, '', 1, 0, 12, 260, 450, 0, 450, 2, 450, 504, 54, 900, 1008, 108, 190, 380, 73.08, 42.22, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (7, 1, 'Koupelna', '', 1, 0),
    (7, 11, 'Montáž', '', 1, 0);

-- NB00008: rozpracovaná; net 3624, with VAT 4377
INSERT INTO Nabidky (ID, Doklad, Popis, ZpPlatby, Doprava, DatVystaveni, DatPlatnosti, DatVyrizeni, AdrCislo, AdrNazev, AdrUlice, AdrPsc, AdrMisto, AdrICO, AdrDIC, AdrKontakt, Nadpis, TextPred, TextZa, Poznamka, IDStav, SazDPHZakl, SazDPHSniz, NabZaok, Celkem, CelkemBDPH, Zisk, CelkemNC, CenHladAdr, CenHladina, VytvorID, UpravID, Vytvoril, Zamek) VALUES
    (8, 'NB00008', 'Servis kotle, Smiřice', 'hotově', 'vlastní',
     date('now', '-1 days'), date('now', '+13 days'), NULL,
     0, 'Jaroslav Klimeš', 'Pod Lesem 27', '503 03',
     'Smiřice', '', '', 'Jaroslav Klimeš, tel. 721 640 338',
     'Nabídka servisu',
     '<p>Dobrý den,</p><p>nabízíme Vám pravidelný servis Vašeho plynového kotle:</p>',
     '<p>Cena dopravy je účtována podle skutečně ujetých kilometrů. Po provedení servisu obdržíte protokol o prohlídce.</p>',
     'Zákazník volal, kotel je 6 let starý.',
     0, 21, 12, 1,
     4377, 3624, 1560, 2064,
     1, '', 0, 0, '', 0);
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Katalog, BarCode, PLU, Zkratka, Poznamka, MJ, CisloKarty, CisloSkladu, CisloSkup, CenHladina, Zaok, SDPH, SazbaDPH, NakCena, ProdCena, Sleva, ProdCenaPo, PocetMJ, PCBDPHMJ, PCSDPHMJ, VyseDPHMJ, PCBDPHPOL, PCSDPHPOL, VyseDPHPol, ZiskMJ, ZiskPol, Marze, Rabat, Nakladova, IgnorHr, Identif) VALUES
    (8, 1, 'Servisní prohlídka plynového kotle', 'S-PROH', '', '', '', '', 'ks', 137, 2, 10, '', 1, 0, 21, 780, 1450, 0, 1450, 1, 1450, 1755, 305, 1450, 1755, 305, 670, 670, 85.9, 46.21, 0, 0, ''),
    (8, 2, 'Čištění výměníku kotle', 'S-CIST', '', '', '', '', 'ks', 139, 2, 10, '', 1, 0, 21, 640, 1200, 0, 1200, 1, 1200, 1452, 252, 1200, 1452, 252, 560, 560, 87.5, 46.67, 0, 0, ''),
    (8, 3, 'Doprava materiálu do 30 km', 'D-30', '', '', '', '', 'ks', 144, 2, 11, '', 1, 0, 21, 380, 590, 0, 590, 1, 590, 714, 124, 590, 714, 124, 210, 210, 55.26, 35.59, 0, 0, ''),
    (8, 4, 'Doprava, každý další kilometr', 'D-KM', '', '', '', '', 'km', 145, 2, 11, '', 1, 0, 21, 11, 16, 0, 16, 24, 16, 19, 3, 384, 456, 72, 5, 120, 45.45, 31.25, 0, 0, '');
INSERT INTO NabPolozky (CisloNab, Poradi, Popis, Poznamka, Nadpisova, Textova) VALUES
    (8, 5, 'Termín servisu po telefonické dohodě', 'Obvykle do 10 pracovních dnů od objednání.', 0, 1);

-- Heading and text items carry only their text, note and position.
UPDATE NabPolozky SET Katalog = '', BarCode = '', PLU = '', Zkratka = '', MJ = '', CenHladina = '',
    Identif = '', CisloKarty = 0, CisloSkladu = 0, CisloSkup = 0, Zaok = 0, SDPH = 0, SazbaDPH = 0,
    NakCena = 0, ProdCena = 0, Sleva = 0, ProdCenaPo = 0, PocetMJ = 0, PCBDPHMJ = 0, PCSDPHMJ = 0,
    VyseDPHMJ = 0, PCBDPHPOL = 0, PCSDPHPOL = 0, VyseDPHPol = 0, ZiskMJ = 0, ZiskPol = 0, Marze = 0,
    Rabat = 0, Nakladova = 0, IgnorHr = 0
WHERE Nadpisova = 1 OR Textova = 1;
UPDATE NabPolozky SET Nadpisova = 0, Textova = 0 WHERE Nadpisova IS NULL;

-- Import definition of the sample supplier price list shipped in the program folder
-- (RES/ukazky/cenik-dodavatele.csv, a relative name taken from the program folder): items matched
-- by catalogue number, new ones filed into Materiál / # Nezařazeno # with a 30 % margin, price
-- group MAT and rounding to crowns.
INSERT INTO Import (ID, TypOperace, Nazev, Popis, Nastaveni) VALUES
    (1, 0, 'Ukázka - ceník dodavatele',
     'Ukázkový ceník dodavatele (RES/ukazky/cenik-dodavatele.csv ve složce programu): položky se hledají podle katalogového čísla, nové se zařadí do listu Materiál s marží 30 %.',
    'DBSource=CSV' || char(13, 10) || 'DBFileName=RES/ukazky/cenik-dodavatele.csv' || char(13, 10) ||
    'DBTableName=cenik-dodavatele#csv' || char(13, 10) || 'Porovnavat=-1' || char(13, 10) ||
    'RefField=KATALOG' || char(13, 10) || 'RefDBField=Katalog' || char(13, 10) ||
    'CheckNovaPolozka=-1' || char(13, 10) || 'IDListu=1' || char(13, 10) || 'IDSkup=1' || char(13, 10) ||
    'CheckHledatPouzeV=0' || char(13, 10) || 'IDListuHLedatV=0' || char(13, 10) ||
    'CheckHledatVeSkup=0' || char(13, 10) || 'IDSkupHledatV=0' || char(13, 10) ||
    'CheckPopis=-1' || char(13, 10) || 'SourcePopis=0' || char(13, 10) ||
    'ValuePopis=Nazev' || char(13, 10) || 'CheckKatalog=-1' || char(13, 10) ||
    'SourceKatalog=0' || char(13, 10) || 'ValueKatalog=Katalog' || char(13, 10) ||
    'CheckBarCode=-1' || char(13, 10) || 'SourceBarCode=0' || char(13, 10) ||
    'ValueBarCode=EAN' || char(13, 10) || 'CheckPLU=0' || char(13, 10) || 'SourcePLU=0' || char(13, 10) ||
    'ValuePLU=' || char(13, 10) || 'CheckPoznamka=0' || char(13, 10) || 'SourcePoznamka=0' || char(13, 10) ||
    'ValuePoznamka=' || char(13, 10) || 'CheckZkratka=0' || char(13, 10) ||
    'SourceZkratka=0' || char(13, 10) || 'ValueZkratka=' || char(13, 10) ||
    'CheckTextMJ=-1' || char(13, 10) || 'SourceTextMJ=0' || char(13, 10) ||
    'ValueTextMJ=MJ' || char(13, 10) || 'CheckSazbaDPH=-1' || char(13, 10) ||
    'SourceSazbaDPH=0' || char(13, 10) || 'ValueSazbaDPH=DPH' || char(13, 10) ||
    'CheckObrazek=0' || char(13, 10) || 'SourceObrazek=0' || char(13, 10) ||
    'ValueObrazek=' || char(13, 10) || 'CheckNakCena=-1' || char(13, 10) ||
    'SourceNakCena=0' || char(13, 10) || 'ValueNakCena=NakupniCena' || char(13, 10) ||
    'CheckHodnota=-1' || char(13, 10) || 'TypHodnota=0' || char(13, 10) ||
    'SourceHodnota=1' || char(13, 10) || 'ValueHodnota=30' || char(13, 10) ||
    'CheckProdCena=0' || char(13, 10) || 'ProdCenaTypCeny=0' || char(13, 10) ||
    'SourceProdCena=0' || char(13, 10) || 'ValueProdCena=' || char(13, 10) ||
    'CheckNastavNaNove=-1' || char(13, 10) || 'CheckCenSkup=-1' || char(13, 10) ||
    'CenSkupina=MAT' || char(13, 10) || 'CheckIdentif=0' || char(13, 10) || 'Identif=' || char(13, 10) ||
    'CheckZaokrouhleni=-1' || char(13, 10) || 'ValueZaokrouhleni=1' || char(13, 10) ||
    'CheckTypCeny=0' || char(13, 10) || 'ValueTypCeny=0' || char(13, 10) ||
    'CheckPrepocitat=-1' || char(13, 10) || 'ValuePrepocitat=0' || char(13, 10) || 'ValuePrepocPodle=0');
