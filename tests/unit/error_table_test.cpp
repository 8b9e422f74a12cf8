/*
 * Checks the printer's error texts at two levels: the message translateError writes into a
 * caller's fixed-size field, and the rows of kErrorTable behind it. A hand-typed list of codes and
 * Windows-1250 texts serves as the reference, and the tests compare in both directions, so a
 * missing, changed or extra row fails. Other tests cover the edges of the field: clearing,
 * cutting, a size of zero and a null pointer. The last ones check the table's own form, namely its
 * order, its bytes and the length of each text once the shared prefix is added.
 */
#include "protocol/error_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>

namespace tavo {
namespace {

constexpr size_t kMessageFieldSize = 200;  // LastError.message
// Neither zero nor a byte of the messages written over it here, so a write that strays onto it
// shows up.
constexpr char kMarker = '\x7E';

// The message as the application would read it from its record.
std::string messageFor(int32_t code) {
  char field[kMessageFieldSize];
  // Filled with a non-zero byte so that the terminator has to come from translateError and not
  // from a field that happened to be zero.
  std::memset(field, 'x', sizeof field);
  translateError(code, field, sizeof field);
  const char* begin = field;
  // The search is bounded by the field. Without a terminator it gives back all 200 bytes, filler
  // included, and the comparison fails instead of reading past the array.
  const char* end = std::find(begin, begin + sizeof field, '\0');
  return std::string(begin, end);
}

struct ExpectedMessage {
  int32_t code;
  // The literals are split after \xB9 because a hex escape takes in every hex digit that follows:
  // the d of the prefix, like the c in "ci", would otherwise become part of the escape. Keep the
  // split when adding a row.
  const char* message;
};

// Every error number the printer reports and the message the application
// reads for it, byte for byte in Windows-1250. A row whose text is a suffix
// reads "B\xB3\xB9d " followed by its own leading blank, so two blanks after
// the word. The unaccented words, "pararagonu" and "pozycjina" are the
// messages as tills have always shown them; a well-meant correction would
// break what operators look for.
const ExpectedMessage kListedMessages[] = {
    {1, "Niezaprogramowany zegar"},
    {2,
     "B\xB3\xB9"
     "d  transmisji"},
    {3,
     "B\xB3\xB9"
     "d  ilo\x9C"
     "ci parametr\xF3w"},
    {4,
     "B\xB3\xB9"
     "d  parametru"},
    {5,
     "B\xB3\xB9"
     "d  zegara"},
    {6,
     "B\xB3\xB9"
     "d  modulu fiskalnego"},
    {7,
     "B\xB3\xB9"
     "d  daty"},
    {8, "Sprzedaz musi byc zerowa"},
    {9,
     "B\xB3\xB9"
     "d  operacji I/O"},
    {10, "Niedozwolona zmiana czasu"},
    {11, "Zla ilosc stawek PTU"},
    {12, "Zmiana nagl\xF3wka niedozwolona"},
    {13, "Zmiana nagl\xF3wka niedozwolona"},
    {14, "Zmiana nagl\xF3wka niedozwolona"},
    {15,
     "B\xB3\xB9"
     "d  tekstu paragonu"},
    {16,
     "B\xB3\xB9"
     "d  nazwy towaru"},
    {17,
     "B\xB3\xB9"
     "d  ilosci towaru"},
    {18,
     "B\xB3\xB9"
     "d  stawki PTU towaru"},
    {19,
     "B\xB3\xB9"
     "d  ceny towaru"},
    {20,
     "B\xB3\xB9"
     "d  wartosci towaru"},
    {21, "Wylaczony tryb transakcji"},
    {22,
     "B\xB3\xB9"
     "d  operacji STORNO"},
    {23,
     "B\xB3\xB9"
     "d  liczby linii paragonu"},
    {24, "Przepelnienie bufora wydruku"},
    {25,
     "B\xB3\xB9"
     "d  danych kasjera lub tekstu"},
    {26,
     "B\xB3\xB9"
     "d  kwoty WPLATA"},
    {27,
     "B\xB3\xB9"
     "d  kwoty SUMA lub OBNIZKA"},
    {28, "Przepelnienie totalizera"},
    {29, "Brak paragonu do zakonczenia"},
    {30,
     "B\xB3\xB9"
     "d  kwoty WPLATA"},
    {31, "Przepelnienie stanu got\xF3wki"},
    {32, "Ujemny stan kasy wyzerowany"},
    {33,
     "B\xB3\xB9"
     "d  tekstu zmiany kasjera"},
    {34,
     "B\xB3\xB9"
     "d  kwoty lub tekstu"},
    {35, "Sprzedaz zerowa"},
    {36, "Istnieje zapis o tej dacie"},
    {37, "Operacja anulowana"},
    {38,
     "B\xB3\xB9"
     "d  nazwy"},
    {39,
     "B\xB3\xB9"
     "d  symbolu PTU"},
    {40, "Brak nagl\xF3wka"},
    {41,
     "B\xB3\xB9"
     "d  numeru kasy"},
    {42,
     "B\xB3\xB9"
     "d  numeru kasjera"},
    {43,
     "B\xB3\xB9"
     "d  numeru pararagonu"},
    {44,
     "B\xB3\xB9"
     "d  pola Kontrahent"},
    {45,
     "B\xB3\xB9"
     "d  pola Terminal"},
    {46,
     "B\xB3\xB9"
     "d  pola Nazwa Karty"},
    {47,
     "B\xB3\xB9"
     "d  pola Numer karty"},
    {48,
     "B\xB3\xB9"
     "d  pola Data miesiac"},
    {49,
     "B\xB3\xB9"
     "d  pola Data rok"},
    {50,
     "B\xB3\xB9"
     "d  pola Kod Autoryzacji"},
    {51,
     "B\xB3\xB9"
     "d  pola Kwota"},
    {82, "Niedozwolony rozkaz"},
    {83, "Zla wartosc kaucji"},
    {84, "Przekroczona liczba wyslanych napisow"},
    {99, "Niedozwolony rozkaz"},
    {1000,
     "B\xB3\xB9"
     "d  inicjalizacji"},
    {1001,
     "B\xB3\xB9"
     "d  pamieci RAM"},
    {1002, "Paragon juz rozpoczety"},
    {1003, "Brak numeru NIP"},
    {1004,
     "B\xB3\xB9"
     "d  obnizki"},
    {1005,
     "B\xB3\xB9"
     "d  danych"},
    {1006, "Tryb niefiskalny"},
    {1007, "Brak zaprogramowanych stawek"},
    {1008, "Koniec pamieci fiskalnej"},
    {1009,
     "B\xB3\xB9"
     "d  pamieci RAM"},
    {1010,
     "B\xB3\xB9"
     "d  bazy PLU"},
    {1011,
     "B\xB3\xB9"
     "d  nagl\xF3wka"},
    {1012,
     "B\xB3\xB9"
     "d  danych kasjera"},
    {1013,
     "B\xB3\xB9"
     "d  stanu kasy"},
    {1014,
     "B\xB3\xB9"
     "d  aktualizacji danych"},
    {1015, "Brak numeru unikatowego"},
    {1016, "Brak pamieci fiskalnej"},
    {1017, "Brak drukarki"},
    {1018, "Brak wyswietlacza klienta"},
    {1019, "Pamiec fiskalna z innego urzadzenia"},
    {1020, "Stawki PTU juz zaprogramowane"},
    {1021, "Tryb TYLKO ODCZYT"},
    {1022, "Nieznany rozkaz"},
    {1023,
     "B\xB3\xB9"
     "d  danych rozkazu"},
    {1024,
     "B\xB3\xB9"
     "d  zakresu raportu"},
    {1025, "Brak raport\xF3w w tym zakresie"},
    {1026, "Przepelniony bufor komunikacji"},
    {1027, "Tryb fiskalny niezakonczony"},
    {1028,
     "B\xB3\xB9"
     "d  danych w\npamieci fisk."},
    {1029, "Przekroczony limit pam. fisk."},
    {1030,
     "B\xB3\xB9"
     "d  mapy pam. fiskalnej"},
    {1031, "Rozkaz zakazany w tym trybie"},
    {1032,
     "B\xB3\xB9"
     "d  transmisji"},
    {1033,
     "B\xB3\xB9"
     "d  magistrali pamieci fisk."},
    {1034, "Drukarka jest zajeta"},
    {1035,
     "B\xB3\xB9"
     "d  loga graficznego"},
    {1036,
     "B\xB3\xB9"
     "d  nieprawidlowe logo graficzne"},
    {1037, "Brak papieru"},
    {1046, "Brak danych"},
    {1054, "Brak dostepu"},
    {1070,
     "B\xB3\xB9"
     "d  graficznego nagl\xF3wka wydruku"},
    {1071,
     "Niezako\xF1"
     "czony miesiac"},
    {1072, "Dane z nieobslugiwanego urzadzenia"},
    {1073,
     "B\xB3\xB9"
     "d  grafik wydruku"},
    {1074, "Bledna grafika\nwydruku"},
    {1075, "Bledna grafika"},
    {1076, "Grafika juz zaprogramowana"},
    {1078,
     "B\xB3\xB9"
     "d  transakcji SQL"},
    {1079, "Pamiec na reklamy pelna"},
    {1080, "Lista reklam pelna"},
    {1081,
     "B\xB3\xB9"
     "d  zapisu kopii el. animacji"},
    {1082,
     "B\xB3\xB9"
     "d  bazy PLU"},
    {1083, "Reklama w uzyciu"},
    {1084, "Niedozwolona wersja programu"},
    {1085, "Niezgodnosc daty/czasu z ostatnim zapisem w p.f."},
    {1086,
     "B\xB3\xB9"
     "d  obslugi wydruku"},
    {1087,
     "B\xB3\xB9"
     "d  stanu pamieci chronionej"},
    {1088, "Brak pamieci chronionej"},
    {1089,
     "B\xB3\xB9"
     "d  pamieci chronionej"},
    {1090, "Brak miejsca w pliku wymiany"},
    {1091,
     "B\xB3\xB9"
     "d  bazy spisu tresci"},
    {1092, "Brak pozycjina paragonie"},
    {1093,
     "B\xB3\xB9"
     "d  stanu statusu proces\xF3w"},
    {1094,
     "B\xB3\xB9"
     "d  konfiguracji harmonogram\xF3w"},
    {1095,
     "B\xB3\xB9"
     "d  fiskalizacji"},
    {1096,
     "B\xB3\xB9"
     "d  polaczenia z TPM"},
    {1097,
     "B\xB3\xB9"
     "d  serwera DNS"},
    {1098, "Brak/bledny numer NIP nabywcy"},
    {1099,
     "B\xB3\xB9"
     "d  zapisu pamieci chronionej"},
    {1100, "Blokada sprzedazy"},
    {1101, "Brak danych nabywcy"},
    {1102,
     "B\xB3\xB9"
     "d  dostepu do pamieci chronionej"},
    {1103, "Brak certyfikatow w MK"},
    {1104, "Brak nazwy nabywcy"},
    {1105, "Bledna suma kontrolna programu/programu PF"},
    {1106, "Brak aktualizacji do pobrania"},
    {1107, "Brak aktualizacji do zainstalowania"},
    {1108, "Brak podlaczonego zasilania"},
    {1109,
     "B\xB3\xB9"
     "d  numeru faktury"},
    {1110,
     "B\xB3\xB9"
     "d  zapisu certyfikatow"},
    {1111, "Osiagnieto limit zerowan RAM"},
    {1112, "Proces fiskalizacji zakonczony"},
    {1113, "Proces fiskalizacji niezakonczony"},
    {1114,
     "B\xB3\xB9"
     "d  zapisu do pamieci fiskalnej"},
    {1115, "Narzut zabroniony"},
    {1116, "Wykonaj zalegly raport dobowy"},
    {1117, "Obnizka/Narzut zabronion(a/y)"},
    {1118, "Osiagnieto maks. liczbe pozycji biletowych"},
    {1119, "Wydruk z pamieci chronionej jest otwarty"},
    {1120, "Wydruk z pamieci chronionej nie jest otwarty"},
    {1121, "Identyczne stawki juz zaprogramowane"},
    {1500,
     "B\xB3\xB9"
     "d  bazy zapasowej\npisu tre\x9C"
     "ci"},
    {1501,
     "B\xB3\xB9"
     "d  pami\xEA\xE6\nchroniona pe\xB3na"},
    {1502,
     "B\xB3\xB9"
     "d  weryfikacji\npami\xEA"
     "ci chronionej"},
    {1503, "Zmiana adresu serwera zablokowana"},
    {1504, "Obs\xB3uga eDokument\xF3w nie jest aktywna"},
    {1505,
     "B\xB3\xEA"
     "dna suma kontrolna programu PF"},
};

TEST(TranslateError, GivesEveryListedMessageByteForByte) {
  for (const ExpectedMessage& listed : kListedMessages) {
    // One side is a std::string, so this compares contents and not pointers. The code is printed
    // because the loop gives no other hint of which row failed.
    EXPECT_EQ(messageFor(listed.code), listed.message) << listed.code;
  }
}

// A row the list lacks (a number typed wrong, one added) shows as a message
// where the list has none.
TEST(TranslateError, KnowsNoNumberBeyondTheList) {
  std::set<int32_t> listed;
  for (const ExpectedMessage& row : kListedMessages) listed.insert(row.code);
  // A code entered twice collapses in the set, so the size counts distinct codes. Adding a row to
  // the table means adding it to the list and raising this number and the one in
  // HasTheListedRowsInAscendingOrder.
  ASSERT_EQ(listed.size(), 152u);
  // The range spans the listed codes, 1 to 1505, with room on both sides, so every gap between
  // them is tried as well.
  for (int32_t code = -1; code <= 2000; ++code) {
    if (listed.count(code) == 0) {
      EXPECT_EQ(messageFor(code), "") << code;
    }
  }
  // The sweep above stops at 2000 and sees only messages. Walking the rows themselves also finds
  // one whose code lies outside the sweep, or whose text is empty.
  for (size_t i = 0; i < kErrorTableRowCount; ++i) {
    EXPECT_EQ(listed.count(kErrorTable[i].code), 1u) << kErrorTable[i].code;
  }
}

TEST(TranslateError, UnknownCodesGiveAnEmptyMessage) {
  // The values sit at the edges of the gaps: 52 and 81 between the listed 51 and 82, 100 and 999
  // between 99 and 1000, 1122 and 1499 between 1121 and 1500, and 1506 just after the last row.
  for (int32_t code : {0, -1, 52, 81, 100, 999, 1038, 1122, 1499, 1506}) {
    EXPECT_EQ(messageFor(code), "") << code;
    // An empty message alone could also come from a row with empty text; the null pointer shows
    // that there is no row.
    EXPECT_EQ(errorTableText(code), nullptr) << code;
  }
}

TEST(TranslateError, ClearsTheWholeFieldAndNothingBeyondIt) {
  // One byte more than the size passed to translateError, to hold the marker just behind the
  // field.
  char field[kMessageFieldSize + 1];
  std::memset(field, 'x', sizeof field);
  field[kMessageFieldSize] = kMarker;

  translateError(2, field, kMessageFieldSize);
  // The full message is 16 bytes, the 5 of the prefix and the 11 of " transmisji", so the loop
  // expects zeros from index 16 to 199, not just one terminator.
  const size_t length = std::strlen(
      "B\xB3\xB9"
      "d  transmisji");
  for (size_t i = length; i < kMessageFieldSize; ++i) {
    // Stops at the first wrong byte; otherwise a field left uncleared would report a failure for
    // nearly every index.
    ASSERT_EQ(field[i], '\0') << i;
  }
  EXPECT_EQ(field[kMessageFieldSize], kMarker);

  // A later unknown code must not leave the earlier message behind.
  translateError(52, field, kMessageFieldSize);
  for (size_t i = 0; i < kMessageFieldSize; ++i) ASSERT_EQ(field[i], '\0') << i;
  EXPECT_EQ(field[kMessageFieldSize], kMarker);
}

TEST(TranslateError, CutsAMessageTooLongForTheField) {
  struct Cut {
    size_t fieldSize;
    std::string message;
  };
  // The size counts the terminator, so the text kept is one byte shorter: size 8 keeps 7 bytes,
  // the prefix of 5, the suffix's own blank and the t. Size 1 has room for the terminator alone.
  const Cut cases[] = {
      {1, ""},
      {4, "B\xB3\xB9"},  // inside the prefix
      {6,
       "B\xB3\xB9"
       "d "},  // exactly the prefix
      {8,
       "B\xB3\xB9"
       "d  t"},  // into the suffix
  };
  for (const Cut& c : cases) {
    // Larger than the biggest size in the cases, so field[c.fieldSize] stays inside the array.
    char field[16];
    std::memset(field, kMarker, sizeof field);
    translateError(1032, field, c.fieldSize);
    EXPECT_EQ(std::string(field), c.message) << c.fieldSize;
    // With size 8 the terminator belongs at index 7 and index 8 must still hold the marker.
    EXPECT_EQ(field[c.fieldSize], kMarker) << c.fieldSize;
  }
}

TEST(TranslateError, NoFieldIsNoWrite) {
  char field[4] = {kMarker, kMarker, kMarker, kMarker};
  // With a size of 0 even the terminator has no room, so the first byte must stay as it was.
  translateError(2, field, 0);
  EXPECT_EQ(field[0], kMarker);
  // The size is non-zero here, so it is the null pointer alone that has to prevent the write.
  translateError(2, nullptr, 200);  // must not crash
}

TEST(ErrorTable, RowTextIsStoredWithoutThePrefix) {
  // The leading blank is what sets a suffix row apart from a complete message. The prefix ends in
  // a blank of its own, which is why the joined message has two.
  EXPECT_STREQ(errorTableText(2), " transmisji");
  EXPECT_STREQ(errorTableText(1), "Niezaprogramowany zegar");
}

TEST(ErrorTable, HasTheListedRowsInAscendingOrder) {
  // Has to be an ASSERT: with no rows, kErrorTableRowCount - 1 would wrap around and index far
  // outside the table.
  ASSERT_EQ(kErrorTableRowCount, 152u);
  EXPECT_EQ(kErrorTable[0].code, 1);
  EXPECT_EQ(kErrorTable[kErrorTableRowCount - 1].code, 1505);
  for (size_t i = 1; i < kErrorTableRowCount; ++i) {
    // Strictly less, so a repeated code fails just as a misplaced one does.
    EXPECT_LT(kErrorTable[i - 1].code, kErrorTable[i].code) << i;
  }
}

// Catches a text typed as UTF-8 or with a stray character: every byte must
// be printable ASCII, a line feed, or one of the Polish letters.
TEST(ErrorTable, TextsAreWindows1250AndFitTheField) {
  // A letter typed as UTF-8 becomes two bytes, and the lead byte gives it away: \xF3 would turn
  // into \xC3\xB3, where \xB3 is in this set but \xC3 is not.
  const std::string polish =
      "\x8C\x8F\x9C\x9F\xA3\xA5\xAF\xB3\xB9\xBF\xC6\xCA\xD1\xD3\xE6\xEA\xF1\xF3";
  for (size_t i = 0; i < kErrorTableRowCount; ++i) {
    const ErrorTableRow& row = kErrorTable[i];
    const std::string text = row.text;
    // Ends the test on an empty text, since text.back() below needs at least one character.
    ASSERT_FALSE(text.empty()) << row.code;
    for (char byte : text) {
      // Where char is signed, bytes from 0x80 up are negative and fail the first comparison; where
      // it is unsigned they fail the second. Either way they go on to the lookup in the Polish
      // set.
      const bool ascii = byte >= 0x20 && byte < 0x7F;
      EXPECT_TRUE(ascii || byte == '\n' || polish.find(byte) != std::string::npos)
          << row.code << " has byte " << int(static_cast<unsigned char>(byte));
    }
    // Suffix rows are measured as the application gets them, with the 5 bytes of the prefix added:
    // " transmisji" counts as 5 + 11 = 16.
    const size_t prefixLength = text[0] == ' ' ? std::strlen(
                                                     "B\xB3\xB9"
                                                     "d ")
                                               : 0;
    // Strictly less leaves a byte for the terminator, so the longest message that passes is 199
    // bytes and none of the table's texts is cut in a full-size field.
    EXPECT_LT(prefixLength + text.size(), kMessageFieldSize) << row.code;
    EXPECT_NE(text.back(), ' ') << row.code;
  }
}

}  // namespace
}  // namespace tavo
