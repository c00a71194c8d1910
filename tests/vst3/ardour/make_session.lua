-- Builds a session with one MIDI track that plays Lumivox in the format given,
-- sets its parameters in order (the engine runs a few cycles after each, so
-- that the voice selection and the levels arrive one after the other, as a
-- user's moves do, however busy the machine is), lists the parameters,
-- exports two seconds and saves; then lists the plug-in's presets and loads
-- the last one.
-- Everything comes from the environment: SESSION_DIR, SESSION_NAME,
-- PLUGIN_TYPE (VST3 or LV2), INITIAL and SETTINGS ("index=plain,..."), EXPORT_DIR,
-- EXPORT_PRESET, PRESETS.
local dir = os.getenv("SESSION_DIR")
local name = os.getenv("SESSION_NAME")
local ptype = os.getenv("PLUGIN_TYPE") == "LV2" and ARDOUR.PluginType.LV2 or ARDOUR.PluginType.VST3
local rate = 48000

AudioEngine:set_backend("None (Dummy)", "", "")
AudioEngine:start(false)
assert(create_session(dir, name, rate), "cannot create the session")
-- Strict I/O off: with it on, Ardour 7.3 gives the LV2 instrument a MIDI
-- output only. Both formats run in the same configuration.
local tracks = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1),
  ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2), false, ARDOUR.PluginInfo(), nil, nil, 1, "t",
  ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true, false)
local track = tracks:front()
local proc = ARDOUR.LuaAPI.new_plugin(Session, "Lumivox", ptype, "")
assert(not proc:isnil(), "Lumivox not found")
local plug = proc:to_insert():plugin(0)

-- Waits until the engine has processed a few more cycles.
local function cycles(n)
  local from = AudioEngine:processed_samples()
  while AudioEngine:processed_samples() < from + n * 1024 do
    ARDOUR.LuaAPI.usleep(10000)
  end
end

local function apply(settings, between)
  for pair in string.gmatch(settings or "", "[^,]+") do
    local i, v = string.match(pair, "(%d+)=([%d%.%-]+)")
    assert(ARDOUR.LuaAPI.set_processor_param(proc, tonumber(i), tonumber(v)), "cannot set " .. pair)
    between()
  end
end

-- INITIAL settings reach the plug-in with its first block, so that two
-- sessions' sounds differ only by when the export starts; SETTINGS come
-- while it plays, one after the other.
apply(os.getenv("INITIAL"), function() end)
assert(track:add_processor_by_index(proc, 0, nil, true) == 0, "cannot add the plug-in")

for i = 0, plug:parameter_count() - 1 do
  if plug:parameter_is_control(i) and plug:parameter_is_input(i) then
    local _, t = plug:get_parameter_descriptor(i, ARDOUR.ParameterDescriptor())
    local pd = t[2]
    print(string.format("param %d %s %g %g %s", i, plug:parameter_label(i), pd.lower, pd.upper,
      tostring(pd.integer_step)))
  end
end

apply(os.getenv("SETTINGS"), function() cycles(3) end)
cycles(8)

local e = Session:simple_export()
assert(e:set_preset(os.getenv("EXPORT_PRESET")), "no export preset")
e:set_folder(os.getenv("EXPORT_DIR"))
e:set_name(name .. "-before")
e:set_range(0, 2 * rate)
assert(e:check_outputs(), "the master bus has no outputs")
assert(e:run_export(), "export failed")
e = nil
print("exported " .. name)

Session:save_state("", false, false, false, false, false)
print("saved " .. name)

-- Each of PRESETS ("label,label,...") as Ardour's preset menu finds it, and
-- the chord menu (parameter 10) after loading the last, once the session is
-- saved without it.
local last = nil
for label in string.gmatch(os.getenv("PRESETS") or "", "[^,]+") do
  local rec = plug:preset_by_label(label)
  print(string.format("preset %s %s", label, rec ~= nil and "listed" or "missing"))
  if rec ~= nil then
    last = rec
  end
end
if last ~= nil then
  assert(plug:load_preset(last), "cannot load " .. last.label)
  cycles(3)
  print(string.format("loaded %s chords %g", last.label, ARDOUR.LuaAPI.get_processor_param(proc, 10)))
end
plug = nil
proc = nil
track = nil
tracks = nil
close_session()
