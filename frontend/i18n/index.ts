/**
 * The interface language: both message tables, the stored choice under
 * `kadro.language`, and the translation instance every component reads.
 *
 * Errors and statuses travel through the program as message keys and are
 * translated only where they are shown, so the tables are the one place that
 * knows any wording. Only the exact stored text "en" selects English; anything
 * else, including unreadable storage, gives Chinese, the fallback language.
 */
import i18next, { type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import { en } from "./messages-en";
import { zhCN } from "./messages-zh-CN";

export type MessageKey = keyof typeof zhCN;
export type Language = "zh-CN" | "en";

export const LANGUAGE_STORAGE_KEY = "kadro.language";
export const FALLBACK_LANGUAGE: Language = "zh-CN";

export const messageTables: Record<Language, Record<MessageKey, string>> = { "zh-CN": zhCN, en };

export function languageFromStored(value: string | null | undefined): Language {
  return value === "en" ? "en" : "zh-CN";
}

function storage(): Storage | null {
  try {
    return globalThis.localStorage ?? null;
  } catch {
    return null;
  }
}

/** The stored choice; a storage error gives the default language. */
export function readStoredLanguage(): Language {
  try {
    return languageFromStored(storage()?.getItem(LANGUAGE_STORAGE_KEY));
  } catch {
    return FALLBACK_LANGUAGE;
  }
}

/** Remembers the choice; with storage disabled the switch still works until reload. */
export function writeStoredLanguage(language: Language): void {
  try {
    storage()?.setItem(LANGUAGE_STORAGE_KEY, language);
  } catch {
    // Nothing to do: the choice simply is not remembered.
  }
}

function applyDocumentLanguage(language: string): void {
  if (typeof document !== "undefined") document.documentElement.lang = language;
}

/** Narrows whatever the library reports as current to one of our two languages. */
export function currentLanguage(instance: I18n = i18next): Language {
  return instance.language === "en" ? "en" : "zh-CN";
}

let setUp = false;

/**
 * Initialises the shared translation instance once per page, before the first
 * render. Inserted values are not escaped: React renders them as text, never
 * as markup.
 */
export function setupI18n(language: Language = readStoredLanguage()): I18n {
  if (setUp) return i18next;
  setUp = true;
  void i18next.use(initReactI18next).init({
    resources: { "zh-CN": { translation: zhCN }, en: { translation: en } },
    lng: language,
    fallbackLng: FALLBACK_LANGUAGE,
    supportedLngs: ["zh-CN", "en"],
    load: "currentOnly",
    initAsync: false,
    returnNull: false,
    interpolation: { escapeValue: false },
  });
  applyDocumentLanguage(language);
  i18next.on("languageChanged", (next) => {
    applyDocumentLanguage(next);
    writeStoredLanguage(languageFromStored(next));
  });
  return i18next;
}

export function setLanguage(language: Language): Promise<unknown> {
  return i18next.changeLanguage(language);
}

export function toggleLanguage(): Promise<unknown> {
  return setLanguage(currentLanguage() === "en" ? "zh-CN" : "en");
}

export { i18next as i18n };
