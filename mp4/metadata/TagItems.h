/*
 * Binds each item label to a kind of storage, all through aliases, so the base chosen here decides
 * what a text Get and Set do for that tag. Plain text goes through CTextItem and its 255 byte
 * limit, which the lyrics lack, while the podcast URL and the episode global ID refuse a text Set.
 * Track and disk numbers carry a count too, and the remaining numbers and flags name a NumberRule
 * as a template argument. CTVSeasonAtom and CTVEpisodeAtom sit directly on CTagAtomBase, whose
 * text Get and Set answer false, so a value reaches them through the Set that takes a payload.
 */
#pragma once

// The class of each item code. AtomFactory.cpp pairs them with the codes.

#include "mp4/metadata/TagItemBases.h"

// The label is part of the type, so CAlbumAtom and CArtistAtom share their code but a dynamic_cast
// tells them apart; two aliases with the same label and base would be one type. A tag that needs
// longer text must use CUnlimitedTextItem instead, as CLyricsAtom does.
template <AtomLabel Label>
using CTextItem = CLabelledAtom<Label, CStringTagAtomBase>;

using CAlbumAtom = CTextItem<"_ALBUM">;
using CArtistAtom = CTextItem<"_ARTIST">;
using CAlbumArtistAtom = CTextItem<"_ALBM_ART">;
using CCommentsAtom = CTextItem<"_COMMENTS">;
using CDateAtom = CTextItem<"_YEAR">;
using CNameAtom = CTextItem<"_NAME">;
using CComposerAtom = CTextItem<"_COMPOSER">;
using CToolAtom = CTextItem<"_TOOL">;
using CCopyrightAtom2 = CTextItem<"_COPYRIGHT">;
using CGroupingAtom = CTextItem<"_GROUPING">;
using CCategoryAtom = CTextItem<"_CATEGORY">;
using CKeywordAtom = CTextItem<"_KEYWORD">;
using CDescriptionAtom = CTextItem<"_DESCRIPTION">;
using CTVNetworkNameAtom = CTextItem<"_TV_NETWORK_NAME">;
using CTVShowNameAtom = CTextItem<"_TV_SHOW_NAME">;
using CTVEpisodeNumberAtom = CTextItem<"_TV_EPISODE_NUM">;
using CPurchaseDateAtom = CTextItem<"_PURCHASE_DATE">;
using CSortNameOfTrackAtom = CTextItem<"_SORT_NAME_TRCK">;
using CSortNameOfArtistAtom = CTextItem<"_SORT_NAME_ART">;
using CSortNameOfAlbumArtistAtom = CTextItem<"_SORT_NAME_ALBM_ART">;
using CSortNameOfAlbumAtom = CTextItem<"_SORT_NAME_ALBM">;
using CSortNameOfComposerAtom = CTextItem<"_SORT_NAME_COMPOSER">;
using CSortNameOfShowAtom = CTextItem<"_SORT_NAME_SHOW">;
using ConductorAtom = CTextItem<"_CONDUCTOR">;
using DirectorAtom = CTextItem<"_DIRECTOR">;
using ProducerAtom = CTextItem<"_PRODUCER">;
using PublisherAtom = CTextItem<"_PUBLISHER">;
using WorkAtom = CTextItem<"_WORK">;
using MovementAtom = CTextItem<"_MOVEMENT">;

using CPodcastURLAtom = CLabelledAtom<"_PODCAST_URL", CReadOnlyTextItem>;
using CEpisodeGlobalIDAtom = CLabelledAtom<"_EPISODE_GLOBAL_ID", CReadOnlyTextItem>;
using CLyricsAtom = CLabelledAtom<"_LYRICS", CUnlimitedTextItem>;
using CTVSeasonAtom = CLabelledAtom<"_TV_SEASON", CTagAtomBase>;
using CTVEpisodeAtom = CLabelledAtom<"_TV_EPISODE", CTagAtomBase>;
using CCustomGenreAtom = CLabelledAtom<"_GENRE_CUST", CGenreTextItem>;
using CStandardGenreAtom = CLabelledAtom<"_GENRE_ST", CGenreNumberItem>;
using CTrackNumAtom = CLabelledAtom<"_TRACK_NUM", CNumberAndCountItem>;
using CDiskNumAtom = CLabelledAtom<"_DISK_NUM", CNumberAndCountItem>;
using CBPMAtom = CLabelledAtom<"_BPM", CNumberItem<CNumberItemBase::kNonZeroWord>>;
using CCompilationAtom = CLabelledAtom<"_COMPILATION", CNumberItem<CNumberItemBase::kFlag>>;
using CCoverartAtom = CLabelledAtom<"_COVERART", CImageItem>;
using CRatingAtom = CLabelledAtom<"_RATING", CNumberItem<CNumberItemBase::kRating>>;
using CStikAtom = CLabelledAtom<"_STIK", CNumberItem<CNumberItemBase::kByte>>;
using CPodcastAtom = CLabelledAtom<"_PODCAST", CNumberItem<CNumberItemBase::kFlag>>;
using CGaplessPlaybackAtom = CLabelledAtom<"_GAPLESS_PLAYBACK", CNumberItem<CNumberItemBase::kFlag>>;
using MovementNumAtom = CLabelledAtom<"_MOVEMENT_I", CNumberItem<CNumberItemBase::kNonZeroWord>>;
using MovementCountAtom = CLabelledAtom<"_MOVEMENT_C", CNumberItem<CNumberItemBase::kNonZeroWord>>;
using ShowWrkMvmntAtom = CLabelledAtom<"_SHOW_WRK_MVT", CNumberItem<CNumberItemBase::kRaisedFlag>>;
