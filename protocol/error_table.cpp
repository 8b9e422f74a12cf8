/*
 * Turns a numeric error code into a Windows-1250 message inside a fixed-size field that the caller
 * supplies. The code is looked up in a constant table; a text starting with a blank gets a common
 * prefix in front, and both pieces go through one bounded copy that tracks the write position. The
 * field is zeroed before anything is copied, and those zeros are what terminate the message.
 * Nothing here keeps state between calls, so the functions can be called in any order.
 */
#include "protocol/error_table.h"

#include <cstring>

namespace tavo {

namespace {

// Put in front of every suffix row; it carries its own trailing blank.
constexpr char kErrorPrefix[] =
    "B\xB3\xB9"
    "d ";  // "Błąd "

// Reads only the first byte, so the text must not be null. An empty text has its NUL there and
// would count as a whole message, not a suffix.
bool isSuffix(const char* text) { return text[0] == ' '; }

// Copies as much of text as fits before the field's last byte; returns the
// position after the copied bytes.
size_t appendBounded(char* message, size_t messageSize, size_t pos, const char* text) {
  // Needs messageSize of at least 1 and pos of at most messageSize - 1, otherwise the unsigned
  // subtraction wraps to a huge room and the copy overruns the field. translateError keeps both:
  // it turns away size 0, starts at 0 and passes on only positions returned from here.
  const size_t room = messageSize - 1 - pos;
  size_t length = std::strlen(text);
  // The cut counts bytes, and Windows-1250 uses one byte per character, so a shortened message
  // never ends in half a letter.
  if (length > room) length = room;
  // The terminating NUL is not copied; the string ends only because the caller zeroed the field
  // beforehand.
  std::memcpy(message + pos, text, length);
  // After a cut this is messageSize - 1, so a following call finds room 0 and copies nothing. With
  // a 4-byte field the prefix is cut to 3 bytes and the suffix adds none.
  return pos + length;
}

}  // namespace

// Texts are Windows-1250 bytes; a literal is split where a hex escape is
// followed by a letter that would otherwise be read as part of the escape.
const ErrorTableRow kErrorTable[] = {
    {1, "Niezaprogramowany zegar"},
    {2, " transmisji"},
    {3,
     " ilo\x9C"
     "ci parametr\xF3w"},
    {4, " parametru"},
    {5, " zegara"},
    {6, " modulu fiskalnego"},
    {7, " daty"},
    {8, "Sprzedaz musi byc zerowa"},
    {9, " operacji I/O"},
    {10, "Niedozwolona zmiana czasu"},
    {11, "Zla ilosc stawek PTU"},
    {12, "Zmiana nagl\xF3wka niedozwolona"},
    {13, "Zmiana nagl\xF3wka niedozwolona"},
    {14, "Zmiana nagl\xF3wka niedozwolona"},
    {15, " tekstu paragonu"},
    {16, " nazwy towaru"},
    {17, " ilosci towaru"},
    {18, " stawki PTU towaru"},
    {19, " ceny towaru"},
    {20, " wartosci towaru"},
    {21, "Wylaczony tryb transakcji"},
    {22, " operacji STORNO"},
    {23, " liczby linii paragonu"},
    {24, "Przepelnienie bufora wydruku"},
    {25, " danych kasjera lub tekstu"},
    {26, " kwoty WPLATA"},
    {27, " kwoty SUMA lub OBNIZKA"},
    {28, "Przepelnienie totalizera"},
    {29, "Brak paragonu do zakonczenia"},
    {30, " kwoty WPLATA"},
    {31, "Przepelnienie stanu got\xF3wki"},
    {32, "Ujemny stan kasy wyzerowany"},
    {33, " tekstu zmiany kasjera"},
    {34, " kwoty lub tekstu"},
    {35, "Sprzedaz zerowa"},
    {36, "Istnieje zapis o tej dacie"},
    {37, "Operacja anulowana"},
    {38, " nazwy"},
    {39, " symbolu PTU"},
    {40, "Brak nagl\xF3wka"},
    {41, " numeru kasy"},
    {42, " numeru kasjera"},
    {43, " numeru pararagonu"},
    {44, " pola Kontrahent"},
    {45, " pola Terminal"},
    {46, " pola Nazwa Karty"},
    {47, " pola Numer karty"},
    {48, " pola Data miesiac"},
    {49, " pola Data rok"},
    {50, " pola Kod Autoryzacji"},
    {51, " pola Kwota"},
    {82, "Niedozwolony rozkaz"},
    {83, "Zla wartosc kaucji"},
    {84, "Przekroczona liczba wyslanych napisow"},
    {99, "Niedozwolony rozkaz"},
    {1000, " inicjalizacji"},
    {1001, " pamieci RAM"},
    {1002, "Paragon juz rozpoczety"},
    {1003, "Brak numeru NIP"},
    {1004, " obnizki"},
    {1005, " danych"},
    {1006, "Tryb niefiskalny"},
    {1007, "Brak zaprogramowanych stawek"},
    {1008, "Koniec pamieci fiskalnej"},
    {1009, " pamieci RAM"},
    {1010, " bazy PLU"},
    {1011, " nagl\xF3wka"},
    {1012, " danych kasjera"},
    {1013, " stanu kasy"},
    {1014, " aktualizacji danych"},
    {1015, "Brak numeru unikatowego"},
    {1016, "Brak pamieci fiskalnej"},
    {1017, "Brak drukarki"},
    {1018, "Brak wyswietlacza klienta"},
    {1019, "Pamiec fiskalna z innego urzadzenia"},
    {1020, "Stawki PTU juz zaprogramowane"},
    {1021, "Tryb TYLKO ODCZYT"},
    {1022, "Nieznany rozkaz"},
    {1023, " danych rozkazu"},
    {1024, " zakresu raportu"},
    {1025, "Brak raport\xF3w w tym zakresie"},
    {1026, "Przepelniony bufor komunikacji"},
    {1027, "Tryb fiskalny niezakonczony"},
    {1028, " danych w\npamieci fisk."},
    {1029, "Przekroczony limit pam. fisk."},
    {1030, " mapy pam. fiskalnej"},
    {1031, "Rozkaz zakazany w tym trybie"},
    {1032, " transmisji"},
    {1033, " magistrali pamieci fisk."},
    {1034, "Drukarka jest zajeta"},
    {1035, " loga graficznego"},
    {1036, " nieprawidlowe logo graficzne"},
    {1037, "Brak papieru"},
    {1046, "Brak danych"},
    {1054, "Brak dostepu"},
    {1070, " graficznego nagl\xF3wka wydruku"},
    {1071,
     "Niezako\xF1"
     "czony miesiac"},
    {1072, "Dane z nieobslugiwanego urzadzenia"},
    {1073, " grafik wydruku"},
    {1074, "Bledna grafika\nwydruku"},
    {1075, "Bledna grafika"},
    {1076, "Grafika juz zaprogramowana"},
    {1078, " transakcji SQL"},
    {1079, "Pamiec na reklamy pelna"},
    {1080, "Lista reklam pelna"},
    {1081, " zapisu kopii el. animacji"},
    {1082, " bazy PLU"},
    {1083, "Reklama w uzyciu"},
    {1084, "Niedozwolona wersja programu"},
    {1085, "Niezgodnosc daty/czasu z ostatnim zapisem w p.f."},
    {1086, " obslugi wydruku"},
    {1087, " stanu pamieci chronionej"},
    {1088, "Brak pamieci chronionej"},
    {1089, " pamieci chronionej"},
    {1090, "Brak miejsca w pliku wymiany"},
    {1091, " bazy spisu tresci"},
    {1092, "Brak pozycjina paragonie"},
    {1093, " stanu statusu proces\xF3w"},
    {1094, " konfiguracji harmonogram\xF3w"},
    {1095, " fiskalizacji"},
    {1096, " polaczenia z TPM"},
    {1097, " serwera DNS"},
    {1098, "Brak/bledny numer NIP nabywcy"},
    {1099, " zapisu pamieci chronionej"},
    {1100, "Blokada sprzedazy"},
    {1101, "Brak danych nabywcy"},
    {1102, " dostepu do pamieci chronionej"},
    {1103, "Brak certyfikatow w MK"},
    {1104, "Brak nazwy nabywcy"},
    {1105, "Bledna suma kontrolna programu/programu PF"},
    {1106, "Brak aktualizacji do pobrania"},
    {1107, "Brak aktualizacji do zainstalowania"},
    {1108, "Brak podlaczonego zasilania"},
    {1109, " numeru faktury"},
    {1110, " zapisu certyfikatow"},
    {1111, "Osiagnieto limit zerowan RAM"},
    {1112, "Proces fiskalizacji zakonczony"},
    {1113, "Proces fiskalizacji niezakonczony"},
    {1114, " zapisu do pamieci fiskalnej"},
    {1115, "Narzut zabroniony"},
    {1116, "Wykonaj zalegly raport dobowy"},
    {1117, "Obnizka/Narzut zabronion(a/y)"},
    {1118, "Osiagnieto maks. liczbe pozycji biletowych"},
    {1119, "Wydruk z pamieci chronionej jest otwarty"},
    {1120, "Wydruk z pamieci chronionej nie jest otwarty"},
    {1121, "Identyczne stawki juz zaprogramowane"},
    {1500,
     " bazy zapasowej\npisu tre\x9C"
     "ci"},
    {1501, " pami\xEA\xE6\nchroniona pe\xB3na"},
    {1502,
     " weryfikacji\npami\xEA"
     "ci chronionej"},
    {1503, "Zmiana adresu serwera zablokowana"},
    {1504, "Obs\xB3uga eDokument\xF3w nie jest aktywna"},
    {1505,
     "B\xB3\xEA"
     "dna suma kontrolna programu PF"},
};

// Taken from the array itself, so added rows are counted without further edits. It has to stand
// after the definition here, because the header declares the array without a size and sizeof
// cannot be applied to that.
const size_t kErrorTableRowCount = sizeof(kErrorTable) / sizeof(kErrorTable[0]);

// Scans from the front and stops at the first match, so the lookup does not depend on the row
// order, and a duplicated code would hide its later row. The result points to a string literal: it
// stays valid for the whole run and must not be freed or modified.
const char* errorTableText(int32_t code) {
  for (size_t i = 0; i < kErrorTableRowCount; ++i) {
    if (kErrorTable[i].code == code) return kErrorTable[i].text;
  }
  // Reached for 0, negative numbers and the gaps between rows, such as 52 to 81.
  return nullptr;
}

// For code 2 and a 10-byte field, the prefix fills 5 bytes, which leaves room for 4, so "
// transmisji" is cut to " tra" and the last byte stays NUL.
void translateError(int32_t code, char* message, size_t messageSize) {
  // Has to come before any size arithmetic, since messageSize - 1 would wrap for 0.
  if (message == nullptr || messageSize == 0) return;
  // Clearing the whole field keeps no tail of an earlier, longer message
  // in the record the application reads back.
  std::memset(message, 0, messageSize);

  // Looked up only after the clearing, so an unknown code cannot leave the previous message
  // standing.
  const char* text = errorTableText(code);
  if (text == nullptr) return;
  size_t pos = 0;
  // A whole message skips this and keeps pos at 0, so it starts at the first byte of the field.
  if (isSuffix(text)) pos = appendBounded(message, messageSize, pos, kErrorPrefix);
  appendBounded(message, messageSize, pos, text);
}

}  // namespace tavo
