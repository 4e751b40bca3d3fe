// setup: printf '%s' 'localStorage.setItem("e2e.persist", "kept"); return true;' > first.js && "$E2E_BIN" --test-script first.js > /dev/null 2>&1
// verify: test -d "$XDG_DATA_HOME/app.vintra.editor/webview"
// Browser storage (settings, palettes) lives in the application's data folder and survives a restart.
check("browser storage survives a restart", localStorage.getItem("e2e.persist") === "kept", localStorage.getItem("e2e.persist"));
return result();
