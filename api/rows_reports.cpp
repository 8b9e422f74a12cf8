// Reports, cash movements and short printouts. Every one of them is a
// single request whose result is the bytes written, except the reader of
// the "#P" answer.
#include "api/command_table.h"
#include "commands/reports/cash_and_printouts.h"
#include "commands/reports/custom_reports.h"
#include "commands/reports/daily_reports.h"
#include "commands/reports/range_frames.h"

namespace tavo {

namespace {

using R = SuccessRule;
using E = SideEffect;

// The sends and the one reader share the nonzero rule, so 0 from a handler means failure. The flag
// after the handler is true where the handler takes a record and false for 107 and 502, which take
// none; handler and flag change together. Codes 103 and 104, 105 and 106, 112 and 113, and 500 and
// 501 share a record type in pairs, so a change to such a record reaches both handlers.
const CommandRow kRows[] = {
    {100, withRecord<DailyReportRequest, dailyReport>, true, R::nonzero, E::none},
    {101, withRecord<KReportRequest, sendKReport>, true, R::nonzero, E::none},
    {102, withRecord<FReportRequest, sendFReport>, true, R::nonzero, E::none},
    {103, withRecord<PeriodicReportRequest, periodicReportByDate>, true, R::nonzero, E::none},
    {104, withRecord<PeriodicReportRequest, periodicReportByNumber>, true, R::nonzero, E::none},
    {105, withRecord<ORangeRequest, sendOByText>, true, R::nonzero, E::none},
    {106, withRecord<ORangeRequest, sendOByNumber>, true, R::nonzero, E::none},
    {107, withoutRecord<sendO3>, false, R::nonzero, E::none},
    {108, withRecord<TReportRequest, sendTReport>, true, R::nonzero, E::none},
    {109, withRecord<PrRequest, sendPrRequest>, true, R::nonzero, E::none},
    {110, withRecord<PmrRequest, sendPmrRequest>, true, R::nonzero, E::none},
    {111, withRecord<MReportRequest, sendMReport>, true, R::nonzero, E::none},
    {112, withRecord<CashMoveRequest, cashIn>, true, R::nonzero, E::none},
    {113, withRecord<CashMoveRequest, cashOut>, true, R::nonzero, E::none},
    {500, withRecord<PFrameRequest, sendPFrame>, true, R::nonzero, E::none},
    {501, withRecord<PFrameRequest, sendQFrame>, true, R::nonzero, E::none},
    {502, withoutRecord<sendP1Frame>, false, R::nonzero, E::none},
    {503, withRecord<PAnswer, readPAnswer>, true, R::nonzero, E::none},
};

}  // namespace

// The unnamed namespace lets each row file call its table kRows without a clash; this differently
// named value is what other files can use.
const CommandRows kReportCommandRows = rowsOf(kRows);

}  // namespace tavo
