-- Loads a saved session in a process of its own and exports two seconds
-- again. SESSION_DIR, SESSION_NAME, EXPORT_DIR, EXPORT_PRESET as for
-- make_session.lua.
local name = os.getenv("SESSION_NAME")
AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
assert(load_session(os.getenv("SESSION_DIR"), name), "cannot load the session")
-- A few cycles, so that every value the host restores has reached the plug-in.
local from = AudioEngine:processed_samples()
while AudioEngine:processed_samples() < from + 16 * 1024 do
  ARDOUR.LuaAPI.usleep(10000)
end
local e = Session:simple_export()
assert(e:set_preset(os.getenv("EXPORT_PRESET")), "no export preset")
e:set_folder(os.getenv("EXPORT_DIR"))
e:set_name(name .. "-after")
e:set_range(0, 2 * 48000)
assert(e:run_export(), "export failed")
e = nil
print("exported " .. name .. " again")
close_session()
