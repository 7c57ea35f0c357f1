// Plank menus' content and looks: plank states, planks copied from templates
// and their texts filled from insert codes, and slices changed by lookup code.
#include "foundation/debuglog.h"
#include "slices/shapeslices.h"
#include "slices/spriteslice.h"
#include "slices/textslice.h"
#include "slices/sourceslices.h"
#include "ui/plankmenu.h"

namespace {

// Calls visit for sl and each of its descendants, in pre-order.
template <class Visit>
void each_in_subtree(Slice* sl, const Visit& visit) {
    // The step to the next slice reads at after visit has returned, so visit may restyle a slice
    // but must not delete it or move it elsewhere. A null sl makes no calls.
    for (Slice* at = sl; at; at = NextDescendent(at, sl)) visit(at);
}

}  // namespace

// ---- Plank states -----------------------------------------------------------------------

void SET_PLANK_STATE(PLANKSTATE& ps, Slice* sl, int32_t state) {
    if (!sl) {
        DEBUG("set_plank_state: null slice ptr");
        return;
    }
    // A menu without a STATE_CALLBACK gets the default look. The choice is made once, so one call
    // restyles its whole subtree with the same function.
    void (*restyle)(Slice*, int32_t) =
        ps.STATE_CALLBACK ? ps.STATE_CALLBACK : SET_PLANK_STATE_DEFAULT_CALLBACK;
    each_in_subtree(sl, [&](Slice* at) {
        // Only slices carrying this code change, sl itself included; the plank's other parts keep
        // the look of the layout.
        if (at->Lookup == SL_PLANK_MENU_SELECTABLE) restyle(at, state);
    });
}

// Works by slice type: a text takes the state's colour, and a rectangle serves as the bar behind
// the plank, shown for the selected states and hidden for the plain ones. Slices of other types
// stay as they are.
void SET_PLANK_STATE_DEFAULT_CALLBACK(Slice* sl, int32_t state) {
    if (!sl) return;
    // The text colour of each state (UI colour codes); 0: the state leaves it.
    static constexpr int32_t TEXT_COLOUR[] = {-2, -5, -3, -7, -19, -21, 0, 0, 0, -38};
    // A state outside this range must not index the table; a text then keeps its colour.
    const bool known = state >= 0 && state <= PLANKMOUSEHOVER;
    if (sl->SliceType == slText) {
        if (known && TEXT_COLOUR[state] != 0) ChangeTextSlice(sl, TEXT_SLICE_KEEP, TEXT_COLOUR[state]);
    } else if (sl->SliceType == slRectangle) {
        // Shown first and hidden again only for the four states below, so a state the switch
        // doesn't name leaves the rectangle visible.
        sl->Visible = YES;
        switch (state) {
            case PLANKNORMAL:
            case PLANKDISABLE:
            case PLANKSPECIAL:
            case PLANKMOUSEHOVER: sl->Visible = NO; break;
            case PLANKSEL:
            case PLANKSELDISABLE:
            case PLANKSELSPECIAL: ChangeRectangleSlice(sl, -2, -8); break;
            default: break;  // the swap states: shown as it is
        }
    }
}

// ---- Building planks --------------------------------------------------------------------

Slice* PLANK_MENU_APPEND(Slice* sl, int32_t lookup, Slice* collection, EmbedCodeCallback callback,
                         void* arg0, void* arg1, void* arg2) {
    if (!sl) {
        DEBUG("plank_menu_append: null slice ptr");
        return nullptr;
    }
    Slice* menu = LookupSlice(lookup, sl, -1);
    if (!menu) {
        DEBUG("plank_menu_append: menu not found " + std::to_string(lookup));
        return nullptr;
    }
    if (!collection) {
        DEBUG("plank_menu_append: plank collection null ptr");
        return nullptr;
    }
    Slice* plank = nullptr;
    // The collection may carry its plank as a slice coded SL_PLANK_HOLDER; without one, the whole
    // collection is cloned as the plank and given that code. Both ways the collection itself stays
    // untouched and the copy can be found as a plank.
    if (Slice* holder = LookupSlice(SL_PLANK_HOLDER, collection, -1)) {
        plank = CloneSliceTree(holder, true, true);
        if (plank) plank->Fill = YES;
    } else {
        plank = CloneSliceTree(collection, true, true);
        if (plank) plank->Lookup = SL_PLANK_HOLDER;
    }
    if (!plank) return nullptr;
    // From here the plank belongs to the menu's tree and goes when PLANK_MENU_CLEAR runs; the
    // caller gets a pointer to it, not ownership.
    SetSliceParent(plank, menu);
    EXPAND_SLICE_TEXT_INSERT_CODES(plank, callback, arg0, arg1, arg2);
    return plank;
}

Slice* PLANK_MENU_APPEND(Slice* sl, int32_t lookup, int32_t collection_kind,
                         EmbedCodeCallback callback, void* arg0, void* arg1, void* arg2) {
    Slice* collection = NewSliceOfType(slContainer, nullptr, 0);
    if (!collection) {
        DEBUG("plank_menu_append: plank collection not found " + std::to_string(collection_kind));
        return nullptr;
    }
    LOAD_SLICE_COLLECTION(collection, collection_kind, 0);
    Slice* plank = PLANK_MENU_APPEND(sl, lookup, collection, callback, arg0, arg1, arg2);
    // The collection was only a source to clone from, so it is deleted whether or not a plank came
    // out of it.
    DeleteSlice(collection);
    return plank;
}

// Unlike PLANK_MENU_APPEND, this leaves the insert codes in the copied texts as they are; filling
// them takes a separate call to EXPAND_SLICE_TEXT_INSERT_CODES.
Slice* PLANK_MENU_CLONE_TEMPLATE(Slice* templatesl) {
    if (!templatesl) {
        DEBUG("plank_menu_clone_template: null template");
        return nullptr;
    }
    Slice* plank = CloneSliceTree(templatesl, true, true);
    if (!plank) {
        DEBUG("plank_menu_clone_template: unclonable");
        return nullptr;
    }
    InsertSliceBefore(templatesl, plank);
    // Set whatever the template's own visibility, so a hidden template still yields a visible
    // plank.
    plank->Visible = YES;
    plank->Lookup = SL_PLANK_HOLDER;
    return plank;
}

void PLANK_MENU_CLEAR(Slice* sl, int32_t lookup) {
    // The menu slice stays and only its children go. Pointers to its planks, such as the cursor of
    // a PLANKSTATE, are invalid afterwards.
    if (Slice* menu = LookupSlice(lookup, sl, -1)) DeleteSliceChildren(menu);
}

void EXPAND_SLICE_TEXT_INSERT_CODES(Slice* sl, EmbedCodeCallback callback, void* arg0,
                                    void* arg1, void* arg2) {
    if (!sl) {
        DEBUG("expand_slice_text_insert_codes: null slice ptr");
        return;
    }
    // Pre-order over sl's descendants, stepping over nested planks' subtrees,
    // which their own expansion fills.
    Slice* ch = sl->FirstChild;
    while (ch) {
        // Tested on descendants only: sl may be a plank itself and its children are still filled.
        // A nested plank is not entered, but the walk goes on with its siblings.
        const bool nested_plank = ch->Lookup == SL_PLANK_HOLDER;
        if (!nested_plank && ch->SliceType == slText && ch->TextData()) {
            TextSliceData& text = *ch->TextData();
            // The first text seen is the template; later expansions start
            // from it again.
            if (text.S_Orig.empty()) text.S_Orig = text.S;
            ChangeTextSlice(ch, EMBED_TEXT_CODES(text.S_Orig, -1, callback, arg0, arg1, arg2));
        }
        if (!nested_plank && ch->FirstChild) {
            ch = ch->FirstChild;
            continue;
        }
        while (ch != sl && !ch->NextSibling) ch = ch->Parent;
        // Having climbed back to sl means that nothing is left; without this test the walk would
        // run on into sl's own siblings.
        ch = ch == sl ? nullptr : ch->NextSibling;
    }
}

void HIDE_SLICES_BY_LOOKUP_CODE(Slice* sl, int32_t lookup, bool hide) {
    if (!sl) {
        DEBUG("hide_slices_by_lookup_code: null slice ptr");
        return;
    }
    each_in_subtree(sl, [&](Slice* at) {
        // Sets each match's own flag and keeps walking below it, so a match inside a hidden match
        // is changed too.
        if (at->Lookup == lookup) at->Visible = hide ? NO : YES;
    });
}

void SET_SPRITES_BY_LOOKUP_CODE(Slice* sl, int32_t lookup, int32_t sprtype, int32_t picnum,
                                int32_t palnum) {
    if (!sl) {
        DEBUG("set_sprites_by_lookup_code: null slice ptr");
        return;
    }
    each_in_subtree(sl, [&](Slice* at) {
        // The type is checked as well as the code, because ChangeSpriteSlice is meant for sprites
        // and a layout can give the same code to another type of slice.
        if (at->Lookup == lookup && at->SliceType == slSprite)
            ChangeSpriteSlice(at, sprtype, picnum, palnum, -1, -2, -2, -2);
    });
}
