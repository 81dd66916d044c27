/*
 * Copies every holder's name and text into a hash, so later lookups never touch the catalogue.
 */
#include "alerts/AlertTexts.h"

#include "i18n/MessageCatalogue.h"

AlertTexts AlertTexts::of(const MessageCatalogue &catalogue)
{
    AlertTexts texts;
    for (const MessageCatalogue::Holder &h : catalogue.holders())
        texts.m_texts.insert(h.name, h.text);
    return texts;
}
