#pragma once

#include "engine/rule_engine.h"
#include "model/cancellation_token.h"
#include "store/zavik_store.h"

// Plans for a chosen handful of files (a file-manager selection, the files background automation
// settled), made off the GUI thread from copies.

// The texts of the records only, by standardized URL: those of `fresh` over those of `stored`. An
// engine given this reads the same texts for these files as one given the whole index.
ContentSearchIndex contentOfRecords(const ContentSearchIndex &stored, const QList<FileRecord> &records,
                                    const ContentSearchIndex &fresh = {});

// The records' plans by the snapshot's rules over `index`, without those that already hold.
QList<OrganizationPlan> unsatisfiedRecordPlans(const QList<FileRecord> &records, const ContentSearchIndex &index,
                                               const ZavikStore::PlanRefreshSnapshot &snapshot,
                                               const RuleEngine::Clock &now, bool includeSmartSuggestions,
                                               const zavik::CancellationToken &cancellation);
