#pragma once

#include "common/HeldText.h"

// What the operator is told when a table's journal cannot simply be continued, whichever table
// it belongs to; "%s" are filled in order.
namespace JournalNotes {
inline constexpr HeldText kUnreadable{u"lblstrJournalUnreadable",
                                      u"\"%s\" could not be read (%s)."};
inline constexpr HeldText kDamaged{u"lblstrJournalDamaged",
                                   u"%s damaged records of \"%s\" were skipped."};
// Each follows one of the notes above, hence the leading blank.
inline constexpr HeldText kNotKept{u"lblstrJournalNotKept",
                                   u" It could not be kept aside (%s) and will not be written "
                                   u"until the program starts again."};
inline constexpr HeldText kKept{u"lblstrJournalKept", u" It was kept as \"%s\"."};
} // namespace JournalNotes
