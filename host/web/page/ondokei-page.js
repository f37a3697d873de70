// The page around the program (app/main/ondokei_web.cpp): the screen on the canvas, the
// keyboard and mouse, the toolbar (which box, the settings files, the kept runs, a
// screenshot, the full screen), the boxes on Web Serial, and the script runs that tests
// drive. Settings files and runs are kept in the browser (IndexedDB).
//
// The page's address sets the host options, as the command line does on the desktop:
//   ?sim or ?sim=SCENARIO   the simulated box (room, heating, cooling, ice)
//   &sim-fault=F            a fault of the simulated box (silent, wrong-id, slow=MS, unplug=S1-S2)
//   &script=URL             a headless run of the script on the virtual clock
//   &file=URL               (script runs, may repeat) a settings file to read, by its name
// Without ?sim the box chosen in the toolbar last time is used (kept in localStorage).
// When a script has ended, window.ondokeiRun is
//   {done: true, exitCode, screenshots: {NAME: "data:image/png;base64,..."}, states: {NAME: {...}}}.
"use strict";

const ondokeiPage = (() => {
  const kWidth = 640;
  const kHeight = 400;
  const kCellWidth = 8;
  const kCellHeight = 16;
  const kDataDirectory = "/ondokei";
  const kRunsDirectory = "/runs";   // the program's runs folder, kept in IndexedDB
  const kOpenedDirectory = "/opened";  // runs dropped onto the page
  const kSettingsNames = ["ONDO.TXT", "KION.CSV", "EKION.CSV"];
  const kBoxKey = "ondokei.box";

  // Error numbers of the serial port (platform/serial_port.h).
  const kDeviceTimeout = 24;
  const kChannelNotOpen = 52;
  const kDeviceIoError = 57;
  const kDeviceUnavailable = 68;
  const kPermissionDenied = 70;
  const kPathAccessError = 75;
  const kReadTimedOut = -1;
  const kReadErrorBase = -1000;
  const kCtsPollMillis = 10;

  const params = new URLSearchParams(location.search);
  const $ = (id) => document.getElementById(id);

  // What a run hands back: the script's screenshots and states, and at the end its exit code.
  const run = { done: false, exitCode: null, screenshots: {}, states: {} };
  window.ondokeiRun = run;

  // ---------------------------------------------------------------- the screen

  const screen = $("screen");
  const frame = document.createElement("canvas");  // the 640 x 400 picture itself
  frame.width = kWidth;
  frame.height = kHeight;
  const frameContext = frame.getContext("2d", { alpha: false });
  let firstFrameMillis = null;

  function CopyRgb(rgb, image) {
    const out = image.data;
    for (let i = 0, o = 0; i < rgb.length; i += 3, o += 4) {
      out[o] = rgb[i];
      out[o + 1] = rgb[i + 1];
      out[o + 2] = rgb[i + 2];
    }
  }

  // The largest size that keeps the picture's shape: scaled up by the largest whole factor
  // that fits, with sharp pixels, then smoothly to the exact size (as the desktop does).
  let scale = 1;
  function Layout() {
    const stage = $("stage");
    const ratio = window.devicePixelRatio || 1;
    const fit = Math.min((stage.clientWidth * ratio) / kWidth, (stage.clientHeight * ratio) / kHeight);
    if (!(fit > 0)) return;
    scale = Math.max(1, Math.floor(fit));
    if (screen.width !== kWidth * scale) {
      screen.width = kWidth * scale;
      screen.height = kHeight * scale;
    }
    screen.style.width = `${(kWidth * fit) / ratio}px`;
    screen.style.height = `${(kHeight * fit) / ratio}px`;
    Draw();
  }

  // Opaque, so that the browser composes it without blending.
  const screenContext = screen.getContext("2d", { alpha: false });

  // Draws the part x, y, width, height of the picture (all of it without arguments).
  function Draw(x = 0, y = 0, width = kWidth, height = kHeight) {
    const context = screenContext;
    context.imageSmoothingEnabled = false;
    context.drawImage(frame, x, y, width, height, x * scale, y * scale, width * scale, height * scale);
  }

  // The program's frame as RGBA (a view of its memory), of which `rows` rows from `top` changed.
  function Present(image, top, rows) {
    if (firstFrameMillis === null) firstFrameMillis = performance.now();
    KeepRunsSoon();
    frameContext.putImageData(image, 0, 0, 0, top, kWidth, rows);
    Draw(0, top, kWidth, rows);
  }

  function PictureUrl(rgb, width, height) {
    const canvas = document.createElement("canvas");
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext("2d");
    const image = context.createImageData(width, height);
    for (let i = 3; i < image.data.length; i += 4) image.data[i] = 255;
    CopyRgb(rgb, image);
    context.putImageData(image, 0, 0);
    return canvas.toDataURL("image/png");
  }

  function Download(name, url) {
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
  }

  function ScreenshotName() {
    const t = new Date();
    const two = (n) => String(n).padStart(2, "0");
    return `ondokei-${t.getFullYear()}${two(t.getMonth() + 1)}${two(t.getDate())}-` +
           `${two(t.getHours())}${two(t.getMinutes())}${two(t.getSeconds())}.png`;
  }

  function ToggleFullScreen() {
    const stage = $("stage");
    if (document.fullscreenElement) {
      document.exitFullscreen().catch(() => {});
      return true;
    }
    if (!stage.requestFullscreen) return false;
    stage.requestFullscreen().catch(() => Say("全画面にできませんでした。"));
    return true;
  }

  // ---------------------------------------------------------------- input

  // Queued for the program: {kind, repeat, col, row, text}; kinds as web_front_end.cpp has them.
  const kKey = 0, kText = 1, kMouse = 2, kState = 3, kScreenshot = 4, kOpenRun = 5;
  const inputs = [];
  let wake = null;

  function Queue(input) {
    inputs.push(input);
    if (wake) wake();
  }

  function TakeInput() {
    return inputs.shift() || null;
  }

  function WaitInput(millis) {
    if (inputs.length) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(done, millis);
      function done() {
        clearTimeout(timer);
        wake = null;
        resolve();
      }
      wake = done;
    });
  }

  // Key names as the headless script writes them (host/script.h).
  const kNamedKeys = {
    Enter: "Enter", Tab: "Tab", " ": "Space", Escape: "Esc", Backspace: "Backspace",
    Delete: "Delete", ArrowLeft: "Left", ArrowRight: "Right", ArrowUp: "Up",
    ArrowDown: "Down", Home: "Home", End: "End", F11: "F11", F12: "F12",
  };

  function KeyName(event) {
    let name = kNamedKeys[event.key];
    if (!name) {
      const letter = /^Key([A-Z])$/.exec(event.code) || /^Digit([0-9])$/.exec(event.code);
      if (!letter) return null;
      name = letter[1].toLowerCase();
    }
    return (event.ctrlKey ? "Ctrl+" : "") + (event.altKey ? "Alt+" : "") +
           (event.shiftKey ? "Shift+" : "") + name;
  }

  function OnKeyDown(event) {
    if (event.isComposing || event.keyCode === 229) return;  // the input method has it
    const name = KeyName(event);
    const command = event.ctrlKey || event.altKey || event.metaKey;
    const types = !command && [...event.key].length === 1;
    if (!name && !types) return;
    // Keys the browser would take for itself (Tab, F11, F12, Backspace, Alt chords) are the
    // program's; Ctrl chords are the browser's too, Meta chords the browser's alone.
    if (event.metaKey) return;
    if (!event.ctrlKey) event.preventDefault();
    if (name) Queue({ kind: kKey, text: name, repeat: event.repeat });
    if (types) Queue({ kind: kText, text: event.key });
  }

  function OnTyped(text) {
    if (text) Queue({ kind: kText, text });
    $("keys").value = "";
  }

  function OnMouseDown(event) {
    if (event.button !== 0) return;
    const rect = screen.getBoundingClientRect();
    const x = ((event.clientX - rect.left) * kWidth) / rect.width;
    const y = ((event.clientY - rect.top) * kHeight) / rect.height;
    event.preventDefault();
    $("keys").focus();
    if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return;
    Queue({ kind: kMouse, col: Math.floor(x / kCellWidth), row: Math.floor(y / kCellHeight) });
  }

  function ListenForInput() {
    const keys = $("keys");
    keys.addEventListener("keydown", OnKeyDown);
    keys.addEventListener("compositionend", (event) => OnTyped(event.data));
    keys.addEventListener("input", (event) => {
      if (!event.isComposing) OnTyped(keys.value);
    });
    screen.addEventListener("mousedown", OnMouseDown);
    $("stage").addEventListener("mousedown", () => keys.focus());
    keys.focus();
  }

  // What a test asks of a running page: the state file or the screen, by name, as a
  // script's `state` and `screenshot` commands write them.
  const requests = new Map();
  function Request(kind, name) {
    return new Promise((resolve) => {
      requests.set(name, resolve);
      Queue({ kind, text: name });
    });
  }
  function Answer(name, value) {
    const resolve = requests.get(name);
    requests.delete(name);
    if (resolve) resolve(value);
  }

  // ---------------------------------------------------------------- the boxes on Web Serial

  // One slot a port: the browser's port, its reader, the bytes that came and are not read.
  const slots = new Map();
  function Slot(n) {
    if (!slots.has(n)) {
      slots.set(n, { port: null, reader: null, open: false, gone: false, bytes: [], waiter: null, closing: null });
    }
    return slots.get(n);
  }

  function Wake(slot) {
    if (slot.waiter) slot.waiter();
  }

  // The device went away (unplugged, a failed read or write): the port closes by itself,
  // and the next send or read says so.
  function Lose(slot) {
    if (!slot.open) return;
    CloseSlot(slot);
    slot.gone = true;
    Wake(slot);
  }

  async function ReadLoop(slot, reader) {
    try {
      for (;;) {
        const { value, done } = await reader.read();
        if (done) break;
        for (const b of value) slot.bytes.push(b);
        Wake(slot);
      }
    } catch (error) {
      // The port failed or was closed; which one, Close has said already.
    }
    if (slot.reader === reader) Lose(slot);
  }

  function CloseSlot(slot) {
    if (!slot.open) return;
    slot.open = false;
    slot.bytes = [];
    const { port, reader } = slot;
    slot.reader = null;
    slot.closing = (async () => {
      try {
        await reader.cancel();
      } catch (error) {}
      try {
        reader.releaseLock();
      } catch (error) {}
      try {
        await port.close();
      } catch (error) {}
    })();
  }

  const serial = {
    async open(n) {
      const slot = Slot(n);
      CloseSlot(slot);
      if (slot.closing) await slot.closing;
      slot.gone = false;
      if (!navigator.serial) return kDeviceUnavailable;
      let port;
      try {
        port = (await navigator.serial.getPorts())[n - 1];
      } catch (error) {
        return kPathAccessError;
      }
      if (!port) return kDeviceUnavailable;
      try {
        await port.open({ baudRate: 9600, dataBits: 8, stopBits: 1, parity: "none", flowControl: "none" });
      } catch (error) {
        if (error.name === "InvalidStateError") return kPermissionDenied;  // open elsewhere
        if (error.name === "NetworkError" || error.name === "NotFoundError") return kDeviceUnavailable;
        return kPathAccessError;
      }
      slot.port = port;
      slot.open = true;
      slot.bytes = [];
      slot.reader = port.readable.getReader();
      ReadLoop(slot, slot.reader);
      return 0;
    },

    close(n) {
      CloseSlot(Slot(n));
    },

    isOpen(n) {
      return Slot(n).open;
    },

    // Waits up to ctsWaitMs for clear-to-send, then writes the byte.
    async send(n, byte, ctsWaitMs) {
      const slot = Slot(n);
      if (!slot.open) return TakeGone(slot);
      const deadline = performance.now() + ctsWaitMs;
      for (;;) {
        let raised = true;
        try {
          raised = (await slot.port.getSignals()).clearToSend;
        } catch (error) {
          // A port that cannot report its lines counts as raised.
        }
        if (!slot.open) return TakeGone(slot);
        if (raised) break;
        const left = deadline - performance.now();
        if (left <= 0) return kDeviceTimeout;
        await new Promise((resolve) => setTimeout(resolve, Math.min(kCtsPollMillis, left)));
      }
      const writer = slot.port.writable.getWriter();
      try {
        await writer.write(new Uint8Array([byte]));
      } catch (error) {
        Lose(slot);
        return TakeGone(slot);
      } finally {
        writer.releaseLock();
      }
      return 0;
    },

    // A byte (0..255), kReadTimedOut, or kReadErrorBase - the error number.
    async read(n, timeoutMs) {
      const slot = Slot(n);
      if (slot.bytes.length) return slot.bytes.shift();
      if (!slot.open) return kReadErrorBase - TakeGone(slot);
      await new Promise((resolve) => {
        const timer = setTimeout(done, timeoutMs);
        function done() {
          clearTimeout(timer);
          slot.waiter = null;
          resolve();
        }
        slot.waiter = done;
      });
      if (slot.bytes.length) return slot.bytes.shift();
      if (!slot.open) return kReadErrorBase - TakeGone(slot);
      return kReadTimedOut;
    },

    drop(n) {
      const slot = Slot(n);
      const count = slot.bytes.length;
      slot.bytes = [];
      return count;
    },
  };

  // The error of a call on a closed port: the device's failure once, then "not open".
  function TakeGone(slot) {
    if (slot.gone) {
      slot.gone = false;
      return kDeviceIoError;
    }
    return kChannelNotOpen;
  }

  // ---------------------------------------------------------------- the settings files, kept

  function OpenStore() {
    return new Promise((resolve, reject) => {
      const request = indexedDB.open("ondokei", 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore("settings");
        request.result.createObjectStore("runs", { keyPath: "name" });
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
    });
  }

  async function WithStore(store, mode, work) {
    const db = await OpenStore();
    try {
      return await new Promise((resolve, reject) => {
        const transaction = db.transaction(store, mode);
        const result = work(transaction.objectStore(store));
        transaction.oncomplete = () => resolve(result.result);
        transaction.onerror = () => reject(transaction.error);
      });
    } finally {
      db.close();
    }
  }

  async function KeptSettings() {
    const names = await WithStore("settings", "readonly", (s) => s.getAllKeys());
    const kept = {};
    for (const name of names) kept[name] = await WithStore("settings", "readonly", (s) => s.get(name));
    return kept;
  }

  function SettingsName(fileName) {
    const upper = fileName.toUpperCase();
    return kSettingsNames.includes(upper) ? upper : null;
  }

  async function KeepSettingsFiles(files) {
    const taken = [];
    const refused = [];
    for (const file of files) {
      const name = SettingsName(file.name);
      if (!name && /\.csv$/i.test(file.name)) {
        await OpenRunFile(file);
        continue;
      }
      if (!name) {
        refused.push(file.name);
        continue;
      }
      const bytes = new Uint8Array(await file.arrayBuffer());
      await WithStore("settings", "readwrite", (s) => s.put(bytes, name));
      taken.push(name);
    }
    await ShowKept();
    if (refused.length) {
      Say(`${refused.join("、")} は設定ファイルではありません（ONDO.TXT、KION.CSV、EKION.CSV を読みます）。`);
    } else if (taken.length) {
      Say(`${taken.join("、")} をおぼえました。はじめからやり直すと使います。`, "やり直す", () => location.reload());
    }
  }

  async function ShowKept() {
    const names = await WithStore("settings", "readonly", (s) => s.getAllKeys()).catch(() => []);
    $("kept").textContent = names.length ? `（${names.join("・")}）` : "";
    $("clear-settings").hidden = names.length === 0;
  }

  // ---------------------------------------------------------------- the runs, kept

  // The program writes each run into kRunsDirectory as it records it (the runs folder of
  // the desktop); that folder lives in IndexedDB. A frame follows every sample, so a frame
  // asks for the folder to be stored, at most every five seconds, and leaving the page
  // stores it at once.
  let keepTimer = null;
  let runsKept = false;  // kRunsDirectory is mounted and read back
  function KeepRunsSoon() {
    if (!runsKept || keepTimer) return;
    keepTimer = setTimeout(() => {
      keepTimer = null;
      KeepRuns();
    }, 5000);
  }

  function KeepRuns() {
    return new Promise((resolve) => {
      Module.FS.syncfs(false, (error) => {
        if (error) console.error(`ondokei: the runs cannot be kept in the browser: ${error}`);
        ShowRuns();
        resolve();
      });
    });
  }

  async function MountRuns() {
    const FS = Module.FS;
    FS.mkdirTree(kRunsDirectory);
    FS.mount(FS.filesystems.IDBFS, {}, kRunsDirectory);
    await new Promise((resolve) => FS.syncfs(true, (error) => {
      if (error) console.error(`ondokei: the kept runs cannot be read: ${error}`);
      resolve();
    }));
    runsKept = true;
    window.addEventListener("pagehide", () => KeepRuns());
  }

  // The kept runs, newest first: {name, path, samples, seconds, started}.
  function KeptRuns() {
    const FS = Module.FS;
    const runs = [];
    for (const name of FS.readdir(kRunsDirectory)) {
      if (!name.endsWith(".csv")) continue;
      const path = `${kRunsDirectory}/${name}`;
      const lines = FS.readFile(path, { encoding: "utf8" }).split("\n").filter((l) => l);
      const last = lines.length > 1 ? lines[lines.length - 1].split(",") : null;
      const m = /^(\d{4})(\d{2})(\d{2})-(\d{2})(\d{2})(\d{2})/.exec(name);
      runs.push({
        name, path,
        samples: Math.max(0, lines.length - 1),
        seconds: last ? Number(last[2]) : 0,
        started: m ? `${m[1]}/${m[2]}/${m[3]} ${m[4]}:${m[5]}:${m[6]}` : name,
      });
    }
    return runs.sort((a, b) => (a.name < b.name ? 1 : -1));
  }

  function Length(seconds) {
    const s = Math.round(seconds);
    return s >= 60 ? `${Math.floor(s / 60)}分${s % 60}秒` : `${s}秒`;
  }

  function ShowRuns() {
    if (!runsKept) return;
    const list = $("run-list");
    list.textContent = "";
    const runs = KeptRuns();
    $("no-runs").hidden = runs.length > 0;
    for (const run of runs) {
      const row = list.insertRow();
      for (const text of [run.started, Length(run.seconds), `${run.samples}`]) row.insertCell().textContent = text;
      const actions = row.insertCell();
      const button = (label, onClick) => {
        const b = document.createElement("button");
        b.type = "button";
        b.textContent = label;
        b.addEventListener("click", onClick);
        actions.appendChild(b);
      };
      button("ダウンロード", () => {
        const blob = new Blob([Module.FS.readFile(run.path)], { type: "text/csv" });
        const url = URL.createObjectURL(blob);
        Download(run.name, url);
        setTimeout(() => URL.revokeObjectURL(url), 10000);
      });
      // As a file dropped onto the window: shown when the program is stopped.
      button("ひらく", () => Queue({ kind: kOpenRun, text: run.path }));
      button("けす", async () => {
        Module.FS.unlink(run.path);
        await KeepRuns();
      });
    }
  }

  // A run's file dropped onto the page (or chosen with the settings files) opens as on the
  // desktop.
  async function OpenRunFile(file) {
    const FS = Module.FS;
    FS.mkdirTree(kOpenedDirectory);
    const path = `${kOpenedDirectory}/${file.name.replace(/[/\\]/g, "_")}`;
    FS.writeFile(path, new Uint8Array(await file.arrayBuffer()));
    Queue({ kind: kOpenRun, text: path });
  }

  // ---------------------------------------------------------------- the toolbar

  function Say(text, action, onAction) {
    const message = $("message");
    message.textContent = text;
    if (action) {
      const button = document.createElement("button");
      button.type = "button";
      button.textContent = action;
      button.addEventListener("click", onAction);
      message.appendChild(button);
    }
    message.hidden = !text;
  }

  // Which box: ?sim in the address, else the toolbar's last choice, else the box on Web Serial.
  function ChosenBox() {
    if (params.has("sim")) return `sim:${params.get("sim") || "room"}`;
    return localStorage.getItem(kBoxKey) || "serial";
  }

  function SetUpToolbar(box) {
    const select = $("box");
    if (![...select.options].some((o) => o.value === box)) select.add(new Option(box, box));
    select.value = box;
    select.addEventListener("change", async () => {
      if (select.value === "serial" && navigator.serial) {
        try {
          if ((await navigator.serial.getPorts()).length === 0) await navigator.serial.requestPort();
        } catch (error) {}
      }
      localStorage.setItem(kBoxKey, select.value);
      const address = new URL(location.href);
      address.search = "";
      location.href = address.href;
    });
    const choose = $("choose-port");
    choose.hidden = box !== "serial" || !navigator.serial;
    choose.addEventListener("click", async () => {
      try {
        await navigator.serial.requestPort();
        Say("ぴるんをえらびました。画面の「OK」をおすと、つながります。");
      } catch (error) {}
    });
    if (box === "serial" && !navigator.serial) {
      Say("このブラウザーでは、ぴるん（シリアルポート）を使えません。Chrome か Edge で開いてください。" +
          "れんしゅう用の箱なら、このまま使えます。", "れんしゅう用の箱で始める", () => {
        localStorage.setItem(kBoxKey, "sim:room");
        location.href = location.pathname;
      });
    }
    $("settings").addEventListener("change", (event) => KeepSettingsFiles([...event.target.files]));
    $("clear-settings").addEventListener("click", async () => {
      await WithStore("settings", "readwrite", (s) => s.clear());
      await ShowKept();
      Say("設定ファイルを消しました。はじめからやり直すと、ふつうの設定になります。", "やり直す", () => location.reload());
    });
    $("screenshot").addEventListener("click", () => Download(ScreenshotName(), frame.toDataURL("image/png")));
    $("full-screen").addEventListener("click", () => ToggleFullScreen());
    $("show-runs").addEventListener("click", () => {
      const runs = $("runs");
      runs.hidden = !runs.hidden;
      $("show-runs").setAttribute("aria-expanded", String(!runs.hidden));
      ShowRuns();
    });
    document.addEventListener("dragover", (event) => {
      event.preventDefault();
      document.body.classList.add("dropping");
    });
    document.addEventListener("dragleave", () => document.body.classList.remove("dropping"));
    document.addEventListener("drop", (event) => {
      event.preventDefault();
      document.body.classList.remove("dropping");
      KeepSettingsFiles([...event.dataTransfer.files]);
    });
    ShowKept();
  }

  // ---------------------------------------------------------------- starting the program

  async function Fetched(url) {
    const response = await fetch(url, { cache: "no-store" });
    if (!response.ok) throw new Error(`${url}: ${response.status}`);
    return new Uint8Array(await response.arrayBuffer());
  }

  async function Start() {
    const box = ChosenBox();
    const args = [];
    if (box.startsWith("sim:")) args.push(`--sim=${box.slice(4)}`);
    for (const fault of params.getAll("sim-fault")) args.push(`--sim-fault=${fault}`);
    Module.FS.mkdirTree(kDataDirectory);
    if (params.has("script")) {
      // A script run reads only the files its address names, as a headless run reads only
      // the files of its folder.
      try {
        for (const url of params.getAll("file")) {
          const name = new URL(url, location.href).pathname.split("/").pop();
          Module.FS.writeFile(`${kDataDirectory}/${name}`, await Fetched(url));
        }
        Module.FS.writeFile("/script", await Fetched(params.get("script")));
      } catch (error) {
        console.error(`ondokei: ${error.message}`);
        Finished(2);
        return;
      }
      args.push("--headless", "--script", "/script");
    } else {
      SetUpToolbar(box);
      try {
        const kept = await KeptSettings();
        for (const [name, bytes] of Object.entries(kept)) Module.FS.writeFile(`${kDataDirectory}/${name}`, bytes);
      } catch (error) {
        console.error(`ondokei: the kept settings files cannot be read: ${error}`);
      }
      try {
        await MountRuns();
        args.push(`--save-dir=${kRunsDirectory}`);
      } catch (error) {
        console.error(`ondokei: runs are not kept in this browser: ${error}`);
        args.push("--no-save");
      }
      ShowRuns();
      if ("serviceWorker" in navigator) navigator.serviceWorker.register("sw.js").catch(() => {});
    }
    ListenForInput();
    Module.callMain(args);
  }

  function Finished(exitCode) {
    run.exitCode = exitCode;
    run.done = true;
    if (!params.has("script")) Say("おんどけいを終わりました。", "もう一度始める", () => location.reload());
  }

  new ResizeObserver(Layout).observe($("stage"));
  window.addEventListener("resize", Layout);

  return {
    // For the program (EM_JS in host/web/ and app/main/ondokei_web.cpp).
    present: Present,
    takeInput: TakeInput,
    waitInput: WaitInput,
    toggleFullScreen: ToggleFullScreen,
    keepPicture(name, rgb, width, height) {
      const url = PictureUrl(rgb, width, height);
      run.screenshots[name] = url;
      Answer(name, url);
      return true;
    },
    downloadPicture(name, rgb, width, height) {
      Download(name, PictureUrl(rgb, width, height));
      return true;
    },
    keepState(name, json) {
      const state = JSON.parse(json);
      run.states[name] = state;
      Answer(name, state);
    },
    finished: Finished,
    serial,
    // For tests and the curious: the state or the screen of the running program, when it
    // next waits for input.
    requestState: (name) => Request(kState, name),
    requestScreenshot: (name) => Request(kScreenshot, name),
    firstFrameMillis: () => firstFrameMillis,
    keptRuns: () => KeptRuns().map((run) => ({ ...run, text: Module.FS.readFile(run.path, { encoding: "utf8" }) })),
    keepRuns: KeepRuns,
    start: Start,
  };
})();

var Module = {
  onRuntimeInitialized: () => ondokeiPage.start(),
  print: (text) => console.log(text),
  printErr: (text) => console.error(text),
};
