#include "plan/plan_search.h"

#include "plan/search_with_silence.h"
#include "plan/search_without_silence.h"

// Why the search visits each set of songs once, in ascending song order, and still
// accepts the same candidates in the same sequence as a search that fills side A
// position by position with every song not yet placed:
//
// - That search visits ordered selections depth first, a selection before its
//   extensions and, at each position, smaller song numbers first. Every ordering of a
//   set that fits is visited (each of its beginnings fits too), and among the orderings
//   of one set the ascending one comes first. The ascending selections keep their
//   relative order, so the first visits of all sets come in the sequence in which this
//   search meets them.
// - Whether a candidate is evaluated and accepted depends on its set alone (its length,
//   its number of songs, the songs left out) and on the best so far, which only ever
//   improves. A set rejected at its first visit stays rejected; one accepted is no longer
//   a strict improvement afterwards. So only first visits can be accepted.
// - When an acceptance sets Parar, or a stop arrives while it yields, the selection on
//   the stack is ascending. Each level then finishes its loop with the songs after the
//   one it placed, which in both searches gives the same ascending sets in the same
//   order, and no deeper level runs.
//
// (This needs side A's capacity below NoPlan, and a
// silence that does not change during the run.)
//
// The pruning then skips a branch only where no candidate in it could be accepted given
// the best so far, so the sequence of acceptances is unchanged. Only the number of steps
// between two progress refreshes differs, and those come at no fixed point in time
// anyway.

namespace plan {

SearchResult BuscaConSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                              SearchMemory& memory) {
    return SearchWithSilence(state, hooks, memory).run();
}

SearchResult BuscaSinSilencio(catalogue::ProgramState& state, SearchHooks& hooks,
                              SearchMemory& memory) {
    return SearchWithoutSilence(state, hooks, memory).run();
}

}  // namespace plan
