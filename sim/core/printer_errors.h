#pragma once
// The printer error numbers the virtual printer reports, picked from the
// numbers the library translates into messages.

namespace tavo_sim::errors {

constexpr int kParameterCount = 3;           // "Błąd ilości parametrów"
constexpr int kParameter = 4;                // "Błąd parametru"
constexpr int kDate = 7;                     // "Błąd daty": a date that does not exist
constexpr int kItemName = 16;                // "Błąd nazwy towaru"
constexpr int kItemQuantity = 17;            // "Błąd ilosci towaru"
constexpr int kItemRate = 18;                // "Błąd stawki PTU towaru"
constexpr int kItemPrice = 19;               // "Błąd ceny towaru"
constexpr int kItemValue = 20;               // "Błąd wartosci towaru"
constexpr int kTransactionModeOff = 21;      // "Wylaczony tryb transakcji": no open document
constexpr int kCashierDataOrText = 25;       // "Błąd danych kasjera lub tekstu"
constexpr int kCashInAmount = 26;            // "Błąd kwoty WPLATA"
constexpr int kTotalOrDiscount = 27;         // "Błąd kwoty SUMA lub OBNIZKA"
constexpr int kNoReceiptToClose = 29;        // "Brak paragonu do zakonczenia"
constexpr int kCashOutAmount = 30;           // "Błąd kwoty WPLATA" (the number of the payout)
constexpr int kCashOverflow = 31;            // "Przepelnienie stanu gotówki"
constexpr int kCashierText = 33;             // "Błąd tekstu zmiany kasjera"
constexpr int kAmountOrText = 34;            // "Błąd kwoty lub tekstu"
constexpr int kDepositValue = 83;            // "Zla wartosc kaucji"
constexpr int kReceiptAlreadyOpen = 1002;    // "Paragon juz rozpoczety"
constexpr int kFiscalMemoryFull = 1008;      // "Koniec pamieci fiskalnej"
constexpr int kCashState = 1013;             // "Błąd stanu kasy": more out than the drawer holds
constexpr int kCommandData = 1023;           // "Błąd danych rozkazu": a file piece out of place
constexpr int kReportRange = 1024;           // "Błąd zakresu raportu"
constexpr int kNoReportsInRange = 1025;      // "Brak raportów w tym zakresie"
constexpr int kForbiddenInThisMode = 1031;   // "Rozkaz zakazany w tym trybie"
constexpr int kTransmission = 1032;          // "Błąd transmisji": checksum missing or wrong
constexpr int kInvalidLogo = 1036;           // "Błąd nieprawidlowe logo graficzne": none stored
constexpr int kBadGraphic = 1075;            // "Bledna grafika": a graphic piece out of place
constexpr int kDateBeforeLastRecord = 1085;  // "Niezgodnosc daty/czasu z ostatnim zapisem w p.f."

}  // namespace tavo_sim::errors
